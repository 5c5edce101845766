#pragma once

#include <QString>
#include <cstdint>

namespace qarn {

struct ClinicRecords;

// The viewer's "打印/导出": prints the case report of the case with that stable id, or of all
// visits of the patient when the key is 0, with the viewer's print date.
void printFromCaseView(ClinicRecords& records, const QString& medicalRecordId, std::int64_t caseKey,
                       const QString& printDate);

}  // namespace qarn
