#pragma once

#include "datastore/SearchTexts.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace qarn {

class Database;
class PinyinQuery;
class TextSearchIndex;

// What a group whose one column is the patient's name keeps of it: the name's pinyin forms.
SearchTexts::RowForm pinyinRowForm();
// Makes the index's group, whose one column is the patient's name, keep the name's pinyin forms.
void keepPinyinForms(TextSearchIndex& index, std::size_t group);

// The rowids, ascending, of the patients whose name matches the query, each name tested in C++:
// those the index names, or those of one pass over the names (`nameColumnSql`) when the index
// cannot answer. Nullopt when the patient table cannot be read.
std::optional<std::vector<std::int64_t>> pinyinNameMatches(Database& database, TextSearchIndex& index,
                                                           std::size_t group, const QString& nameColumnSql,
                                                           const PinyinQuery& query);

}  // namespace qarn
