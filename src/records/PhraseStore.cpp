/*
 * Reads, adds and clears stored phrases, and holds the fixed lists of phrase categories and body
 * parts. A category number leads through the category list to its table; for an unknown number the
 * reads return an empty list without a query. Reading runs one statement in rowid order, while
 * adding goes through a cursor that the caller has opened on the table. Addresses are the
 * exception: their table has no location, so reading and adding both branch on that category.
 */
#include "records/PhraseStore.h"

#include "datastore/TableCursor.h"

namespace qarn {
namespace {

// Ordinals of the phrase tables; address_phrases has only the address.
constexpr int locationColumn = 1;
constexpr int phraseColumn = 2;
// Ordinal 1 is the location in the other phrase tables, so the category must be known before a
// column is written.
constexpr int addressColumn = 1;

// An unknown category gives an empty name, which callers must test before they build SQL with it.
QString tableOf(int category) {
    const std::optional<PhraseCategory> found = phraseCategory(category);
    return found ? tableNameOf(found->tableId) : QString();
}

// Runs a read to its end, handing each row to `row`; false when it could not be read.
template <typename Row>
bool readRows(Database& database, const QString& sql, const SqlValues& values, Row row) {
    // Rows are handed on before the outcome is known, so a caller that wants all or nothing must
    // drop them on false. A step that returns false may mean the end or an error; done tells the
    // two apart.
    CachedStatement statement = database.cachedStatement(sql);
    if (!statement || !statement->bindAll(values)) return false;
    while (statement->step()) row(*statement);
    const bool done = statement->done();
    return done;
}

}  // namespace

// The order matters: phraseCategory takes entry number - 1, so each entry must stand at the place
// its number gives.
const std::vector<PhraseCategory>& phraseCategories() {
    static const std::vector<PhraseCategory> categories = {
        {1, ChiefComplaintPhrasesTable, u"快捷短语-主诉", u"主诉短语", u"清空主诉表失败！"},
        {2, PresentIllnessPhrasesTable, u"快捷短语-现病史", u"现病史短语", u"清空 现病史 表失败！"},
        {3, PhysicalExamPhrasesTable, u"快捷短语-体格检查", u"体格检查短语", u"清空 体格检查 表失败！"},
        {4, PastMedicalHistoryPhrasesTable, u"快捷短语-既往史", u"既往史短语", u"清空 既往史 表失败！"},
        {5, DiagnosisPhrasesTable, u"快捷短语-诊断", u"诊断短语", u"清空 诊断 表失败！"},
        {6, TreatmentPrinciplePhrasesTable, u"快捷短语-治疗原则", u"治疗原则短语", u"清空 治疗原则 表失败！"},
        {7, PrescriptionPhrasesTable, u"快捷短语-处方", u"处方短语", u"清空 处方 表失败！"},
        {8, RemarkPhrasesTable, u"快捷短语-备注，可添加完整病例模板", u"备注短语", u"清空 备注 表失败！"},
        {9, AddressPhrasesTable, u"快捷短语-地址", u"地址短语", u"清空 地址 表失败！"},
    };
    return categories;
}

std::optional<PhraseCategory> phraseCategory(int category) {
    const auto& categories = phraseCategories();
    // Tested before the cast, as 0 would otherwise become a huge index. Category 1 reads entry 0
    // and category 9 entry 8; 0 and 10 give nothing.
    if (category < 1 || category > static_cast<int>(categories.size())) return std::nullopt;
    return categories[static_cast<std::size_t>(category - 1)];
}

// A name's place in the list is the stored `location` code, so reordering the list would relabel
// phrases already saved.
const QStringList& bodyPartNames() {
    static const QStringList names{QStringLiteral("头面部"), QStringLiteral("颈肩部"), QStringLiteral("胸背部"),
                                   QStringLiteral("腰骶部"), QStringLiteral("腹部"),   QStringLiteral("上肢部"),
                                   QStringLiteral("下肢部")};
    return names;
}

QString bodyPartName(int location) {
    // QStringList::value gives an empty string for an index out of range, negative ones included,
    // so the -1 of an address has no name.
    return bodyPartNames().value(location);
}

QStringList readPhrasesOf(Database& database, int category, int location) {
    const QString table = tableOf(category);
    QStringList phrases;
    if (table.isEmpty()) return phrases;
    // One statement in rowid order gives the same list as a walk of finds from the first record,
    // without a query per phrase.
    const bool address = category == addressPhraseCategory;
    const QString sql =
        address ? QStringLiteral("SELECT address FROM %1 ORDER BY rowid").arg(sqlIdentifier(table))
                : QStringLiteral("SELECT phrase FROM %1 WHERE location = ? ORDER BY rowid").arg(sqlIdentifier(table));
    // The values must match the placeholders: the address statement has none, the other has one
    // for the location.
    const SqlValues values = address ? SqlValues{} : SqlValues{location};
    // A read that breaks off midway gives an empty list, not the phrases collected so far.
    if (!readRows(database, sql, values, [&phrases](Statement& row) { phrases.append(row.text(0)); })) return {};
    return phrases;
}

std::vector<PhraseRow> readPhraseRows(Database& database, int category) {
    const QString table = tableOf(category);
    std::vector<PhraseRow> rows;
    if (table.isEmpty()) return rows;
    if (category == addressPhraseCategory) {
        readRows(database, QStringLiteral("SELECT rowid, address FROM %1 ORDER BY rowid").arg(sqlIdentifier(table)), {},
                 [&rows](Statement& row) {
                     rows.push_back({row.int64Value(0), -1, row.text(1)});
                 });
    } else {
        readRows(database, QStringLiteral("SELECT rowid, location, phrase FROM %1 ORDER BY rowid").arg(sqlIdentifier(table)),
                 {}, [&rows](Statement& row) {
                     rows.push_back({row.int64Value(0), row.intValue(1), row.text(2)});
                 });
    }
    return rows;
}

// The category must belong to the table the cursor is open on, since it alone decides which
// columns are written. If a write fails, update is not reached.
bool addPhraseRecord(TableCursor& cursor, int category, int location, const QString& text) {
    if (!cursor.addNew()) return false;
    const bool written = category == addressPhraseCategory
                             ? cursor.write(addressColumn, text)
                             : cursor.write(locationColumn, location) && cursor.write(phraseColumn, text);
    return written && cursor.update();
}

std::optional<int> clearAllPhraseTables(Database& database) {
    for (const PhraseCategory& category : phraseCategories()) {
        // Stops at the first failure: a result of 4 means tables 1 to 3 are already emptied and 5
        // to 9 were not touched.
        if (!database.deleteAllRows(tableNameOf(category.tableId))) return category.category;
    }
    return std::nullopt;
}

}  // namespace qarn
