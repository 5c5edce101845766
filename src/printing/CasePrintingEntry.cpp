#include "printing/CasePrinting.h"

namespace qarn {

// Composition and the report library call arrive with the printing feature; the saving
// windows already call these once the case is stored.
void printEnteredCaseReport(const PrintedPatient&, const EnteredCase&) {}
void printEnteredDisposalForm(const PrintedPatient&, const EnteredCase&) {}

}  // namespace qarn
