#pragma once

#include <QString>
#include <cstdint>
#include <optional>

class QWidget;

namespace qarn {

struct ClinicRecords;

// The case of the query's selected row: its patient's case-record number and its record number in `cases`.
struct QueryCaseChoice {
    QString medicalRecordId;
    std::int64_t caseKey = 0;
};

// The query's "打印/导出选中病例": the chosen row's stored case as a case report with the window's
// print date; without a chosen row it asks for one. The list has the focus afterwards.
void printSelectedQueryCase(ClinicRecords& records, QWidget& list, const std::optional<QueryCaseChoice>& chosen,
                            const QString& printDate);

}  // namespace qarn
