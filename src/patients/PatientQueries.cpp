#include "patients/PatientQueries.h"

#include "patients/PatientStore.h"
#include "text/GbkText.h"
#include "text/PersonTexts.h"
#include "ui/ProgramValues.h"

#include <QStringList>
#include <algorithm>

namespace qarn {
namespace {

// Columns are addressed by ordinal, as the cursor does, so the SQL names the column found at that
// place in the table's own declaration, as an identifier.
QString columnSql(const QStringList& names, int ordinal) {
    if (ordinal < 1 || ordinal > names.size()) return QStringLiteral("NULL");
    return sqlIdentifier(names.at(ordinal - 1));
}

// "SELECT <the five list columns> FROM patient_info " for the open cursor's columns.
QString listSelectSql() {
    const QStringList names = program().cursor.columnNames();
    return QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 ")
        .arg(columnSql(names, patientcolumn::name), columnSql(names, patientcolumn::gender),
             columnSql(names, patientcolumn::phone), columnSql(names, patientcolumn::medicalRecordId),
             columnSql(names, patientcolumn::fullSection), tableNameOf(PatientInfoTable));
}

PatientRow rowFromStatement(const Statement& statement) {
    return PatientRow{statement.text(0), listedGenderText(statement.intValue(1)), statement.text(2), statement.text(3),
                      statement.text(4)};
}

std::vector<PatientRow> readRows(Statement& statement) {
    std::vector<PatientRow> rows;
    while (statement.step()) rows.push_back(rowFromStatement(statement));
    // A kept statement must not hold a read transaction open.
    statement.reset();
    return rows;
}

PatientRow rowFromCursor(TableCursor& cursor) {
    return PatientRow{cursor.readText(patientcolumn::name), listedGenderText(cursor.readInt(patientcolumn::gender)),
                      cursor.readText(patientcolumn::phone), cursor.readText(patientcolumn::medicalRecordId),
                      cursor.readText(patientcolumn::fullSection)};
}

// Matches beyond this many are read in one pass over the table instead of one by one.
constexpr std::size_t mostRowsReadOneByOne = 20000;

// The rowids, ascending, of the records that pass the test. Asked for the rowid alone, SQLite
// reads a tested column from its index where one exists (the case-record number's uk_case_id1),
// a small part of the table's pages. Nullopt when the matches are too many to read one by one,
// or the query fails.
std::optional<std::vector<std::int64_t>> matchingRowids(const QString& test, const QString& text) {
    Statement* statement = program().database.cachedStatement(
        QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(tableNameOf(PatientInfoTable), test));
    if (!statement || !statement->bind(1, text)) return std::nullopt;
    std::vector<std::int64_t> rowids;
    while (statement->step()) {
        rowids.push_back(statement->int64Value(0));
        if (rowids.size() > mostRowsReadOneByOne) break;
    }
    const bool complete = statement->done();
    statement->reset();
    if (!complete) return std::nullopt;
    std::sort(rowids.begin(), rowids.end());
    return rowids;
}

// Every record, in record order, whose given columns contain the text (the first column tried
// first); one set-based query in place of a walk through the records.
std::vector<PatientRow> fuzzyMatches(const QString& text, std::initializer_list<int> ordinals) {
    if (text.isEmpty()) return {};
    const QStringList names = program().cursor.columnNames();
    QStringList tests;
    // instr compares characters of the UTF-8 text, case-sensitively; NULL and empty texts never match.
    for (int ordinal : ordinals) tests.append(QStringLiteral("instr(%1, ?1) > 0").arg(columnSql(names, ordinal)));
    const QString test = tests.join(QStringLiteral(" OR "));

    // A single column may be searched in its index, and the few rows found read by rowid.
    if (ordinals.size() == 1) {
        if (const std::optional<std::vector<std::int64_t>> rowids = matchingRowids(test, text)) {
            Statement* row = program().database.cachedStatement(listSelectSql() + QStringLiteral("WHERE rowid = ?1"));
            if (!row) return {};
            std::vector<PatientRow> rows;
            rows.reserve(rowids->size());
            for (std::int64_t rowid : *rowids) {
                if (row->bind(1, rowid) && row->step()) rows.push_back(rowFromStatement(*row));
                row->reset();
            }
            return rows;
        }
    }
    Statement* statement = program().database.cachedStatement(listSelectSql() + QStringLiteral("WHERE ") + test +
                                                              QStringLiteral(" ORDER BY rowid"));
    if (!statement || !statement->bind(1, text)) return {};
    return readRows(*statement);
}

}  // namespace

std::optional<std::vector<PatientRow>> readNextPatientPage() {
    if (!selectTable(PatientInfoTable)) return std::nullopt;
    TableCursor& cursor = program().cursor;
    const int count = cursor.count();
    int& next = program().patientListNext;
    if (count == 0 || next > count) return std::vector<PatientRow>{};

    // The page is the records next .. last of the snapshot; read them in one query by rowid.
    const int first = std::max(next, 1);
    const int last = std::min(first + patientPageSize - 1, count);
    cursor.gotoRecord(first);
    const std::int64_t firstRowid = cursor.currentRowid();
    cursor.gotoRecord(last);
    const std::int64_t lastRowid = cursor.currentRowid();

    std::vector<PatientRow> rows;
    Statement* statement = program().database.cachedStatement(
        listSelectSql() + QStringLiteral("WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid"));
    if (statement && statement->bind(1, firstRowid) && statement->bind(2, lastRowid)) rows = readRows(*statement);

    next = last + 1;
    // A record-by-record walk ends on the record after the page, or on the last one.
    if (next <= count) cursor.gotoRecord(next);
    return rows;
}

std::optional<std::vector<PatientRow>> searchPatients(const QString& text, PatientSearchMode mode) {
    if (!selectTable(PatientInfoTable)) return std::nullopt;
    switch (mode) {
        case PatientSearchMode::NameOrPhone:
            return fuzzyMatches(text, {patientcolumn::phone, patientcolumn::name});
        case PatientSearchMode::RecordNumber:
            return fuzzyMatches(text, {patientcolumn::medicalRecordId});
        case PatientSearchMode::Exact:
            break;
    }
    TableCursor& cursor = program().cursor;
    const int column =
        gbkByteLength(text) > longestPhoneSearchBytes ? patientcolumn::medicalRecordId : patientcolumn::phone;
    std::vector<PatientRow> rows;
    if (cursor.find(columnSql(cursor.columnNames(), column) + QStringLiteral(" = ?"), {text})) {
        rows.push_back(rowFromCursor(cursor));
    }
    return rows;
}

QString personalInfoText(const PatientFields& patient) {
    return QStringLiteral("姓名：") + patient.name + QStringLiteral("\r\n性别：") + genderText(patient.gender) +
           QStringLiteral("\r\n年龄：") + QString::number(patient.age) + QStringLiteral("\r\n名族：") + patient.nation +
           QStringLiteral("\r\n婚姻状况：") + maritalStatusText(patient.maritalStatus) +
           QStringLiteral("\r\n手机号：") + patient.phone + QStringLiteral("\r\n身份证号：") + patient.idCardNo +
           QStringLiteral("\r\n家庭地址：") + patient.address + QStringLiteral("\r\n职业：") + patient.occupation;
}

}  // namespace qarn
