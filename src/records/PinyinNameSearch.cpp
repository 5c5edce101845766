/*
 * Finds patients by the pinyin of their names. The search index is asked first, since its group
 * can keep the ready-made forms of a name; when it has no answer, the patient table is scanned and
 * the same query is put to the plain names. The index path needs the row form set on the group
 * beforehand.
 */
#include "records/PinyinNameSearch.h"

#include "datastore/Database.h"
#include "datastore/TableCursor.h"
#include "datastore/TextSearchIndex.h"
#include "text/PinyinForms.h"

namespace qarn {

SearchTexts::RowForm pinyinRowForm() {
    return [](std::string_view texts, std::string& kept) {
        // The group's one column, followed by its NUL.
        if (!texts.empty()) texts.remove_suffix(1);
        appendPinyinForms(texts, kept);
    };
}

void keepPinyinForms(TextSearchIndex& index, std::size_t group) {
    index.setRowForm(group, pinyinRowForm());
}

std::optional<std::vector<std::int64_t>> pinyinNameMatches(Database& database, TextSearchIndex& index,
                                                           std::size_t group, const QString& nameColumnSql,
                                                           const PinyinQuery& query) {
    if (std::optional<std::vector<std::int64_t>> found =
            index.rowsWhere(group, [&query](std::string_view forms) { return query.matches(forms); }))
        return found;
    // Inside a transaction, say: every name is read and tested.
    CachedStatement scan = database.cachedStatement(
        QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(nameColumnSql, tableNameOf(PatientInfoTable)));
    if (!scan) return std::nullopt;
    std::vector<std::int64_t> found;
    while (scan->step())
        if (nameMatchesPinyin(scan->utf8Text(1), query)) found.push_back(scan->int64Value(0));
    // step() returns false at the end and on an error alike; done() tells them apart, so a broken
    // pass yields nullopt instead of a partial list.
    if (!scan->done()) return std::nullopt;
    return found;
}

}  // namespace qarn
