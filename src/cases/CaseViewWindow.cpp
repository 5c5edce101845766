#include "cases/CaseViewWindow.h"

namespace qarn {

// The case viewer arrives with the case-record feature; the patient list already calls it here.
void openCaseViewWindow() {}

}  // namespace qarn
