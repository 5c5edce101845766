/*
 * Passes the viewer's print request on unchanged to the opener that prints the stored case report.
 */
#include "cases/CaseViewPrinting.h"

#include "printing/PrintOpeners.h"

namespace qarn {

void printFromCaseView(ClinicRecords& records, const QString& medicalRecordId, std::int64_t caseKey,
                       const QString& printDate) {
    printStoredCaseReport(records, medicalRecordId, caseKey, printDate);
}

}  // namespace qarn
