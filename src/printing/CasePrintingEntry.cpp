#include "printing/PrintOpeners.h"

namespace qarn {

// Composition and the report library call come later, with the printing feature; the saving
// windows already call these once the case is stored.
void printEnteredCaseReport(ClinicRecords&, const Patient&, const EnteredCase&) {}
void printEnteredDisposalForm(ClinicRecords&, const Patient&, const EnteredCase&) {}

}  // namespace qarn
