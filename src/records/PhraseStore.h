#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace qarn {

class Database;
class TableCursor;

// One of the nine phrase categories: the field's `phraseCategory` (1..9), its table, the picker's
// title, its entry in the settings window's list and the message when the table cannot be emptied.
struct PhraseCategory {
    int category;
    int tableId;
    const char16_t* pickerTitle;
    const char16_t* settingsName;
    const char16_t* clearFailureMessage;
};

// The phrase category of the home address field.
inline constexpr int addressPhraseCategory = 9;

// The categories in order 1..9; the last is the home address, which has no body part.
const std::vector<PhraseCategory>& phraseCategories();
// The category 1..9; nothing for any other value.
std::optional<PhraseCategory> phraseCategory(int category);

// The seven body parts in `location` order, 头面部 … 下肢部.
const QStringList& bodyPartNames();
// The body part of a stored `location`; empty for a code outside 0..6.
QString bodyPartName(int location);

// One stored phrase as the settings window lists it; an address has location -1.
struct PhraseRow {
    std::int64_t key = 0;
    int location = -1;
    QString text;
};

// The phrases of one body part in record order, read in one statement; an address category
// ignores the location and gives every address. Empty when the table cannot be read.
QStringList readPhrasesOf(Database& database, int category, int location);

// Every phrase of a category in record order (the settings window's list).
std::vector<PhraseRow> readPhraseRows(Database& database, int category);

// Adds a phrase through the cursor, open on the category's table; the location is not written
// for an address. False when the record could not be written.
bool addPhraseRecord(TableCursor& cursor, int category, int location, const QString& text);

// Empties the nine phrase tables in category order, without a transaction; the category whose
// table could not be emptied, nothing when all nine are empty.
std::optional<int> clearAllPhraseTables(Database& database);

}  // namespace qarn
