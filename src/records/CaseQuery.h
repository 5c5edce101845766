#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qarn {

class Database;
class TableCursor;

// The periods of the advanced case query, in the order of its list.
enum class QueryPeriod { Today, Yesterday, DayBeforeYesterday, ThisMonth, LastMonth, CustomRange };

// What a prefix period matches at the start of a stored visit time on a given day: the day
// "2024-03-05 " for 当日, 昨日 and 前日, the month "2024-03" for 本月 and 上月 (上月 in January is
// December of the year before). Empty for the custom range.
QString visitPrefixOf(QueryPeriod period, const QDate& today);

// The listed cases in record order: rowids and their record numbers in `cases`, side by side.
struct CaseQueryRows {
    std::vector<std::int64_t> rowids;
    std::vector<int> recordNos;
};

// The index of the visit times in any other form than the stored one (written by another program,
// or none at all), for IdleIndexBuild. They are few, so with it the custom range judges them one by
// one without reading every case; without it, it reads every visit time. Empty when `cases` cannot
// be read; leaves the shared cursor on `cases`.
QString otherFormsIndexStatement(TableCursor& cursor, Database& database);

// The cases whose stored visit time begins with the prefix, compared as text. Leaves the shared
// cursor re-opened on `cases`; nullopt when the table cannot be selected or read.
std::optional<CaseQueryRows> casesWithVisitPrefix(TableCursor& cursor, Database& database, const QString& prefix);

// The cases whose visit time, read as a date-time, falls on a day from first to last, both
// included; a visit time that reads as no date-time never does. A first day after the last lists
// nothing. Leaves the shared cursor re-opened on `cases`; nullopt when it cannot be read.
std::optional<CaseQueryRows> casesVisitedBetween(TableCursor& cursor, Database& database, const QDate& first,
                                                 const QDate& last);

// One row of the list as it is shown.
struct CaseQueryRow {
    QString name;       // empty when no patient has the case's case-record number
    QString visitDate;  // dateTimeText of the stored visit time
    QString diagnosis;
    QString phone;  // empty as the name
    QString medicalRecordId;
};

// Reads the texts of listed cases by rowid together with their patients, a few dozen rows per pass;
// an entry is empty when its case is no longer there.
using CaseQueryRowReader =
    std::function<std::vector<std::optional<CaseQueryRow>>(const std::vector<std::int64_t>& rowids)>;

// A reader for the columns of `patient_info` and `cases` as the shared cursor finds them; leaves
// the cursor re-opened on `cases`.
CaseQueryRowReader caseQueryRowReader(TableCursor& cursor, Database& database);

// How many cases carry the case-record number; nullopt when `cases` cannot be read.
std::optional<std::int64_t> countCasesOf(TableCursor& cursor, Database& database, const QString& medicalRecordId);

}  // namespace qarn
