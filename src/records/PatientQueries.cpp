#include "records/PatientQueries.h"

#include "datastore/Database.h"
#include "datastore/TableCursor.h"
#include "datastore/TextSearchIndex.h"
#include "records/PatientSearchGroups.h"
#include "records/PinyinNameSearch.h"
#include "text/GbkText.h"
#include "text/PersonTexts.h"
#include "text/PinyinForms.h"

#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <iterator>

namespace qarn {
namespace {

// Columns are addressed by ordinal, as the cursor does, so the SQL names the column found at that
// place in the table's own declaration, as an identifier.
QString columnSql(const QStringList& names, int ordinal) {
    if (ordinal < 1 || ordinal > names.size()) return QStringLiteral("NULL");
    return sqlIdentifier(names.at(ordinal - 1));
}

// "<the five list columns> FROM patient_info" for the patient table's columns.
QString listColumnsSql(const QStringList& names) {
    return QStringLiteral("%1, %2, %3, %4, %5 FROM %6")
        .arg(columnSql(names, patientcolumn::name), columnSql(names, patientcolumn::gender),
             columnSql(names, patientcolumn::phone), columnSql(names, patientcolumn::medicalRecordId),
             columnSql(names, patientcolumn::fullSection), tableNameOf(PatientInfoTable));
}

// The five list columns from the statement's column `first` on.
PatientRow rowFromStatement(const Statement& statement, int first) {
    return PatientRow{statement.text(first), listedGenderText(statement.intValue(first + 1)), statement.text(first + 2),
                      statement.text(first + 3), statement.text(first + 4)};
}

// Reads every row of a statement that selects the rowid and then the five list columns.
PatientListRows readRows(Statement& statement) {
    PatientListRows rows;
    while (statement.step()) {
        rows.rowids.push_back(statement.int64Value(0));
        rows.rows.push_back(rowFromStatement(statement, 1));
    }
    return rows;
}

// The patient table's columns: the cursor's when it is open on that table, else read from the schema.
QStringList patientColumnNames(TableCursor& cursor, Database& database) {
    const QString table = tableNameOf(PatientInfoTable);
    if (cursor.mode() != TableCursor::Mode::Closed && cursor.tableName() == table) return cursor.columnNames();
    return tableColumnNames(database, table);
}

// The first page is the table's first rows in rowid order, which needs no snapshot of every rowid:
// read straight from the table, a large table shows its first page without counting its rows. The
// snapshot is taken when the next page, a search or a change asks for the table.
std::optional<PatientListRows> readFirstPatientPage(TableCursor& cursor, Database& database, int& next) {
    // Whatever the shared cursor stood on, the patient list has moved it, as a re-open would.
    cursor.close();
    const QStringList names = tableColumnNames(database, tableNameOf(PatientInfoTable));
    if (names.isEmpty()) return std::nullopt;
    CachedStatement statement = database.cachedStatement(
        QStringLiteral("SELECT rowid, %1 ORDER BY rowid LIMIT ?1").arg(listColumnsSql(names)));
    if (!statement || !statement->bind(1, patientPageSize)) return std::nullopt;
    PatientListRows rows = readRows(*statement);
    if (!statement->done()) return std::nullopt;
    next = static_cast<int>(rows.rowids.size()) + 1;
    return rows;
}

PatientRow rowFromCursor(TableCursor& cursor) {
    return PatientRow{cursor.readText(patientcolumn::name), listedGenderText(cursor.readInt(patientcolumn::gender)),
                      cursor.readText(patientcolumn::phone), cursor.readText(patientcolumn::medicalRecordId),
                      cursor.readText(patientcolumn::fullSection)};
}

// Candidates up to this many are each tested again in SQL; beyond it one pass over the table is
// as quick and names the rows itself.
constexpr std::size_t mostCandidatesTestedOneByOne = 20000;

TextSearchIndex& patientSearchIndex(Database& database, std::unique_ptr<TextSearchIndex>& index) {
    if (!index) {
        index = std::make_unique<TextSearchIndex>(
            database, tableNameOf(PatientInfoTable),
            std::vector<std::vector<int>>{
                {patientcolumn::phone, patientcolumn::name}, {patientcolumn::medicalRecordId}, {patientcolumn::name}});
        keepPinyinForms(*index, NamePinyinGroup);
    }
    return *index;
}

// "instr(<column>, ?n) > 0" for each column, joined by OR: instr compares characters of the UTF-8
// text, case-sensitively; NULL and empty texts never match.
QString containsTest(TableCursor& cursor, std::initializer_list<int> ordinals, int parameter) {
    const QStringList names = cursor.columnNames();
    QStringList tests;
    for (int ordinal : ordinals)
        tests.append(QStringLiteral("instr(%1, ?%2) > 0").arg(columnSql(names, ordinal)).arg(parameter));
    return tests.join(QStringLiteral(" OR "));
}

// The rowids, in record order, of every record whose given columns contain the text (the first
// column tried first); the rows' texts are read as they are shown. The index in memory names the
// candidates and each is tested again in SQL, so the rows are exactly those of one pass over the
// table; that pass is made when the index cannot answer or names too many rows.
std::optional<PatientListRows> fuzzyMatches(TableCursor& cursor, Database& database,
                                            std::unique_ptr<TextSearchIndex>& index, const QString& text,
                                            PatientSearchGroup group, std::initializer_list<int> ordinals) {
    PatientListRows matches;
    if (text.isEmpty()) return matches;
    const std::optional<std::vector<std::int64_t>> candidates =
        patientSearchIndex(database, index).candidates(group, text, mostCandidatesTestedOneByOne);
    if (candidates && candidates->size() <= mostCandidatesTestedOneByOne) {
        const QString testSql = QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?1 AND (%2)")
                                    .arg(tableNameOf(PatientInfoTable), containsTest(cursor, ordinals, 2));
        const ReadTransaction oneRead(database);
        for (std::int64_t rowid : *candidates) {
            CachedStatement test = database.cachedStatement(testSql);
            if (!test) return std::nullopt;
            if (!test->bind(1, rowid) || !test->bind(2, text)) return std::nullopt;
            if (test->step()) {
                matches.rowids.push_back(rowid);
            } else if (!test->done()) {
                // A row that cannot be read must not look like one that does not match.
                return std::nullopt;
            }
        }
        return matches;
    }
    CachedStatement scan =
        database.cachedStatement(QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY rowid")
                                     .arg(tableNameOf(PatientInfoTable), containsTest(cursor, ordinals, 1)));
    if (!scan || !scan->bind(1, text)) return std::nullopt;
    while (scan->step()) matches.rowids.push_back(scan->int64Value(0));
    if (!scan->done()) return std::nullopt;
    return matches;
}

// A text of Latin letters only finds names by their pinyin as well: the rows of both, in record order.
std::optional<PatientListRows> withPinyinMatches(std::optional<PatientListRows> matches, TableCursor& cursor,
                                                 Database& database, std::unique_ptr<TextSearchIndex>& index,
                                                 const QString& text) {
    const std::optional<PinyinQuery> query = PinyinQuery::fromText(text);
    if (!matches || !query) return matches;
    const std::optional<std::vector<std::int64_t>> byPinyin =
        pinyinNameMatches(database, patientSearchIndex(database, index), NamePinyinGroup,
                          columnSql(cursor.columnNames(), patientcolumn::name), *query);
    if (!byPinyin) return std::nullopt;
    std::vector<std::int64_t> both;
    both.reserve(matches->rowids.size() + byPinyin->size());
    std::set_union(matches->rowids.begin(), matches->rowids.end(), byPinyin->begin(), byPinyin->end(),
                   std::back_inserter(both));
    matches->rowids = std::move(both);
    return matches;
}

}  // namespace

std::optional<PatientListRows> readNextPatientPage(TableCursor& cursor, Database& database, int& next) {
    if (next <= 1 && !database.reusableSnapshot(tableNameOf(PatientInfoTable)))
        return readFirstPatientPage(cursor, database, next);
    if (!selectTable(cursor, database, PatientInfoTable)) return std::nullopt;
    const int count = cursor.count();
    if (count == 0 || next > count) return PatientListRows{};

    // The page is the records next .. last of the snapshot; read them in one query by rowid.
    const int first = std::max(next, 1);
    const int last = std::min(first + patientPageSize - 1, count);
    cursor.gotoRecord(first);
    const std::int64_t firstRowid = cursor.currentRowid();
    cursor.gotoRecord(last);
    const std::int64_t lastRowid = cursor.currentRowid();

    PatientListRows rows;
    CachedStatement statement =
        database.cachedStatement(QStringLiteral("SELECT rowid, %1 WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid")
                                     .arg(listColumnsSql(cursor.columnNames())));
    if (statement && statement->bind(1, firstRowid) && statement->bind(2, lastRowid)) rows = readRows(*statement);

    next = last + 1;
    // A record-by-record walk ends on the record after the page, or on the last one.
    if (next <= count) cursor.gotoRecord(next);
    return rows;
}

std::optional<PatientListRows> searchPatients(TableCursor& cursor, Database& database,
                                              std::unique_ptr<TextSearchIndex>& searchIndex, const QString& text,
                                              PatientSearchMode mode) {
    if (!selectTable(cursor, database, PatientInfoTable)) return std::nullopt;
    switch (mode) {
        case PatientSearchMode::NameOrPhone:
            return withPinyinMatches(fuzzyMatches(cursor, database, searchIndex, text, PhoneOrNameGroup,
                                                  {patientcolumn::phone, patientcolumn::name}),
                                     cursor, database, searchIndex, text);
        case PatientSearchMode::RecordNumber:
            return fuzzyMatches(cursor, database, searchIndex, text, RecordNumberGroup,
                                {patientcolumn::medicalRecordId});
        case PatientSearchMode::Exact:
            break;
    }
    const int column =
        gbkByteLength(text) > longestPhoneSearchBytes ? patientcolumn::medicalRecordId : patientcolumn::phone;
    PatientListRows rows;
    if (cursor.find(columnSql(cursor.columnNames(), column) + QStringLiteral(" = ?"), {text})) {
        rows.rowids.push_back(cursor.currentRowid());
        rows.rows.push_back(rowFromCursor(cursor));
    }
    return rows;
}

PatientRowReader patientRowReader(TableCursor& cursor, Database& database) {
    const QString sql =
        QStringLiteral("SELECT %1 WHERE rowid = ?1").arg(listColumnsSql(patientColumnNames(cursor, database)));
    Database* reading = &database;
    return [sql, reading](std::int64_t rowid) -> std::optional<PatientRow> {
        CachedStatement statement = reading->cachedStatement(sql);
        if (!statement || !statement->bind(1, rowid) || !statement->step()) return std::nullopt;
        return rowFromStatement(*statement, 0);
    };
}

bool buildPatientSearchIndexStep(Database& database, std::unique_ptr<TextSearchIndex>& searchIndex,
                                 int milliseconds) {
    // Nothing is built while a transaction is open; the next slice tries again.
    if (database.inTransaction()) return false;
    TextSearchIndex& index = patientSearchIndex(database, searchIndex);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        if (index.buildStep(2000) || index.failed()) return true;
    }
    return false;
}

QString personalInfoText(const Patient& patient) {
    return QStringLiteral("姓名：") + patient.name + QStringLiteral("\r\n性别：") + genderText(patient.gender) +
           QStringLiteral("\r\n年龄：") + QString::number(patient.age) + QStringLiteral("\r\n名族：") + patient.nation +
           QStringLiteral("\r\n婚姻状况：") + maritalStatusText(patient.maritalStatus) +
           QStringLiteral("\r\n手机号：") + patient.phone + QStringLiteral("\r\n身份证号：") + patient.idCardNo +
           QStringLiteral("\r\n家庭地址：") + patient.address + QStringLiteral("\r\n职业：") + patient.occupation;
}

}  // namespace qarn
