#include "records/CaseQuery.h"

#include "datastore/Database.h"
#include "datastore/KnownSchema.h"
#include "datastore/TableCursor.h"
#include "records/CaseRecord.h"
#include "records/Patient.h"
#include "text/DateTexts.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace qarn {
namespace {

// The stored form of a visit time, 2024-03-05 09:07:00, as a GLOB pattern. It stands in the SQL as a
// constant, so that the query below and the index of the other forms name the same condition.
const QString storedFormPattern =
    QStringLiteral("'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'");

// Columns are addressed by ordinal, as the cursor does, so the SQL names the column found at that
// place in the table's own declaration.
QString columnSql(const QStringList& names, int ordinal) {
    if (ordinal < 1 || ordinal > names.size()) return QStringLiteral("NULL");
    return sqlIdentifier(names.at(ordinal - 1));
}

struct CaseColumns {
    QString table;
    QString visitDate;
    QString diagnosis;
    QString medicalRecordId;
};

std::optional<CaseColumns> selectCases(TableCursor& cursor, Database& database) {
    if (!selectTable(cursor, database, CasesTable)) return std::nullopt;
    const QStringList names = cursor.columnNames();
    return CaseColumns{sqlIdentifier(tableNameOf(CasesTable)), columnSql(names, casecolumn::visitDate),
                       columnSql(names, casecolumn::firstText + static_cast<int>(diagnosisText)),
                       columnSql(names, casecolumn::medicalRecordId)};
}

// The smallest text after every text that begins with the prefix: its last character raised by one.
QString textAfterPrefix(const QString& prefix) {
    QString after = prefix;
    after.back() = QChar(after.back().unicode() + 1);
    return after;
}

// Numbers the rowids in record order; a row the fresh snapshot does not hold is left out, as a
// record-by-record walk would never reach it.
CaseQueryRows numberRows(const TableCursor& cursor, std::vector<std::int64_t> rowids) {
    std::sort(rowids.begin(), rowids.end());
    CaseQueryRows rows;
    rows.rowids.reserve(rowids.size());
    rows.recordNos.reserve(rowids.size());
    for (std::int64_t rowid : rowids) {
        const int number = cursor.numberOfRowid(rowid);
        if (number == 0) continue;
        rows.rowids.push_back(rowid);
        rows.recordNos.push_back(number);
    }
    return rows;
}

// Steps through a statement that selects the rowid first, keeping the rows `keep` accepts; false
// when it ended on an error.
template <typename Keep>
bool collectRowids(Statement& statement, std::vector<std::int64_t>& rowids, Keep keep) {
    while (statement.step()) {
        if (keep(statement)) rowids.push_back(statement.int64Value(0));
    }
    return statement.done();
}

int digitsAt(std::string_view text, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

// A visit time of the stored form (the GLOB pattern matched it) reads as a date-time when its date
// exists and its time is one of a day, as the date texts' reader decides.
bool storedFormReads(std::string_view text) {
    if (text.size() != 19) return false;
    return QDate::isValid(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2)) &&
           QTime::isValid(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2));
}

// YYYY-MM-DD with a four-digit year, the start of the stored form of a day's visit times.
QString storedDayText(const QDate& day) {
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString placeholders(int count) {
    QStringList marks;
    for (int i = 1; i <= count; ++i) marks.append(QStringLiteral("?%1").arg(i));
    return marks.join(QStringLiteral(", "));
}

// Rows read per statement; the list asks for about a screen at a time.
constexpr int rowsPerRead = 64;

}  // namespace

QString visitPrefixOf(QueryPeriod period, const QDate& today) {
    const auto month = [](const QDate& day) {
        return QStringLiteral("%1-%2")
            .arg(day.year(), 4, 10, QLatin1Char('0'))
            .arg(day.month(), 2, 10, QLatin1Char('0'));
    };
    switch (period) {
        case QueryPeriod::Today:
            return storedDateTimeText(QDateTime(today, QTime(0, 0)), 2);
        case QueryPeriod::Yesterday:
            return storedDateTimeText(QDateTime(today.addDays(-1), QTime(0, 0)), 2);
        case QueryPeriod::DayBeforeYesterday:
            return storedDateTimeText(QDateTime(today.addDays(-2), QTime(0, 0)), 2);
        case QueryPeriod::ThisMonth:
            return month(today);
        case QueryPeriod::LastMonth:
            return month(today.addMonths(-1));
        case QueryPeriod::CustomRange:
            break;
    }
    return {};
}

QString otherFormsIndexStatement(TableCursor& cursor, Database& database) {
    const std::optional<CaseColumns> columns = selectCases(cursor, database);
    if (!columns) return {};
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3) WHERE %3 NOT GLOB %4")
        .arg(visitDateOtherFormsIndex, columns->table, columns->visitDate, storedFormPattern);
}

std::optional<CaseQueryRows> casesWithVisitPrefix(TableCursor& cursor, Database& database, const QString& prefix) {
    const std::optional<CaseColumns> columns = selectCases(cursor, database);
    if (!columns) return std::nullopt;
    if (prefix.isEmpty()) return CaseQueryRows{};
    // "Begins with" as a range of the index jiuzhengriqi on visit_date, in the texts' binary order.
    CachedStatement range = database.cachedStatement(
        QStringLiteral("SELECT rowid FROM %1 WHERE %2 >= ?1 AND %2 < ?2").arg(columns->table, columns->visitDate));
    if (!range || !range->bind(1, prefix) || !range->bind(2, textAfterPrefix(prefix))) return std::nullopt;
    std::vector<std::int64_t> rowids;
    if (!collectRowids(*range, rowids, [](const Statement&) { return true; })) return std::nullopt;
    return numberRows(cursor, std::move(rowids));
}

std::optional<CaseQueryRows> casesVisitedBetween(TableCursor& cursor, Database& database, const QDate& first,
                                                 const QDate& last) {
    const std::optional<CaseColumns> columns = selectCases(cursor, database);
    if (!columns) return std::nullopt;
    if (!first.isValid() || !last.isValid() || first > last) return CaseQueryRows{};

    // Visit times of the stored form compare as their days do: a range of the index jiuzhengriqi,
    // each hit still read as a date-time. Every other form is read the way the date texts read it.
    const ReadTransaction oneRead(database);
    CachedStatement storedForm =
        database.cachedStatement(QStringLiteral("SELECT rowid, %2 FROM %1 WHERE %2 BETWEEN ?1 AND ?2 AND %2 GLOB %3")
                                     .arg(columns->table, columns->visitDate, storedFormPattern));
    CachedStatement otherForms = database.cachedStatement(QStringLiteral("SELECT rowid, %2 FROM %1 WHERE %2 NOT GLOB %3")
                                                         .arg(columns->table, columns->visitDate, storedFormPattern));
    if (!storedForm || !otherForms) return std::nullopt;
    if (!storedForm->bind(1, storedDayText(first)) ||
        !storedForm->bind(2, storedDayText(last) + QStringLiteral(" 99:99:99"))) {
        return std::nullopt;
    }

    std::vector<std::int64_t> rowids;
    const bool read =
        collectRowids(*storedForm, rowids, [](const Statement& row) { return storedFormReads(row.utf8Text(1)); }) &&
        collectRowids(*otherForms, rowids, [&first, &last](const Statement& row) {
            const std::optional<QDateTime> visit = readDateTimeText(row.text(1));
            return visit && visit->date() >= first && visit->date() <= last;
        });
    if (!read) return std::nullopt;
    return numberRows(cursor, std::move(rowids));
}

CaseQueryRowReader caseQueryRowReader(TableCursor& cursor, Database& database) {
    QString patientSql;
    if (selectTable(cursor, database, PatientInfoTable)) {
        const QStringList names = cursor.columnNames();
        // Ordered by rowid, so that the first patient with a number is the one a find would find.
        patientSql = QStringLiteral("SELECT %2, %3, %4 FROM %1 WHERE %2 IN (%5) ORDER BY rowid")
                         .arg(sqlIdentifier(tableNameOf(PatientInfoTable)),
                              columnSql(names, patientcolumn::medicalRecordId), columnSql(names, patientcolumn::name),
                              columnSql(names, patientcolumn::phone), placeholders(rowsPerRead));
    }
    QString caseSql;
    if (const std::optional<CaseColumns> columns = selectCases(cursor, database)) {
        caseSql = QStringLiteral("SELECT rowid, %2, %3, %4 FROM %1 WHERE rowid IN (%5)")
                      .arg(columns->table, columns->visitDate, columns->diagnosis, columns->medicalRecordId,
                           placeholders(rowsPerRead));
    }
    Database* reading = &database;
    return [reading, caseSql, patientSql](const std::vector<std::int64_t>& rowids) {
        std::vector<std::optional<CaseQueryRow>> rows(rowids.size());
        if (caseSql.isEmpty()) return rows;
        const ReadTransaction oneRead(*reading);
        for (std::size_t start = 0; start < rowids.size(); start += rowsPerRead) {
            CachedStatement cases = reading->cachedStatement(caseSql);
            if (!cases) return rows;
            const std::size_t end = std::min(rowids.size(), start + rowsPerRead);
            std::unordered_map<std::int64_t, std::size_t> place;
            for (std::size_t k = start; k < end; ++k) {
                place.emplace(rowids[k], k);
                if (!cases->bind(static_cast<int>(k - start) + 1, rowids[k])) return rows;
            }
            // Unused places hold NULL, which no rowid equals.
            QStringList recordIds;
            while (cases->step()) {
                auto found = place.find(cases->int64Value(0));
                if (found == place.end()) continue;
                CaseQueryRow row;
                row.visitDate = dateTimeText(cases->text(1));
                row.diagnosis = cases->text(2);
                row.medicalRecordId = cases->text(3);
                if (!recordIds.contains(row.medicalRecordId)) recordIds.append(row.medicalRecordId);
                rows[found->second] = std::move(row);
            }
            if (patientSql.isEmpty()) continue;
            CachedStatement patients = reading->cachedStatement(patientSql);
            if (!patients) continue;
            // The patients of these rows in one statement; the first of each number counts.
            for (int k = 0; k < recordIds.size(); ++k)
                if (!patients->bind(k + 1, recordIds.at(k))) return rows;
            QHash<QString, std::pair<QString, QString>> people;
            while (patients->step()) {
                const QString number = patients->text(0);
                if (!people.contains(number)) people.insert(number, {patients->text(1), patients->text(2)});
            }
            for (std::size_t k = start; k < end; ++k) {
                if (!rows[k]) continue;
                const auto person = people.constFind(rows[k]->medicalRecordId);
                if (person == people.cend()) continue;
                rows[k]->name = person->first;
                rows[k]->phone = person->second;
            }
        }
        return rows;
    };
}

std::optional<std::int64_t> countCasesOf(TableCursor& cursor, Database& database, const QString& medicalRecordId) {
    const std::optional<CaseColumns> columns = selectCases(cursor, database);
    if (!columns) return std::nullopt;
    // The index uk_case_id2 answers it.
    CachedStatement count = database.cachedStatement(
        QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?1").arg(columns->table, columns->medicalRecordId));
    if (!count || !count->bind(1, medicalRecordId) || !count->step()) return std::nullopt;
    const std::int64_t cases = count->int64Value(0);
    return cases;
}

}  // namespace qarn
