#include "cases/CaseViewPrinting.h"

namespace qarn {

// The case report arrives with the printing feature; the viewer's button already calls this.
void printFromCaseView(QWidget&) {}

}  // namespace qarn
