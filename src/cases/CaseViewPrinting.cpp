#include "cases/CaseViewPrinting.h"

#include "printing/PrintOpeners.h"

namespace qarn {

void printFromCaseView(ClinicRecords& records, const QString& medicalRecordId, int caseRecordNo,
                       const QString& printDate) {
    printStoredCaseReport(records, medicalRecordId, caseRecordNo, printDate);
}

}  // namespace qarn
