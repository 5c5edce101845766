#pragma once

#include <QString>

namespace qarn {

struct ClinicRecords;

// The viewer's "打印/导出": prints the case report of the case at a record number of `cases`, or of
// all visits of the patient when the number is 0, with the viewer's print date.
void printFromCaseView(ClinicRecords& records, const QString& medicalRecordId, int caseRecordNo,
                       const QString& printDate);

}  // namespace qarn
