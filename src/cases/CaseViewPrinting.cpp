#include "cases/CaseViewPrinting.h"

namespace qarn {

// The case report comes later, with the printing feature; the viewer's button already calls this.
void printFromCaseView(ClinicRecords&, const QString&, int, const QString&) {}

}  // namespace qarn
