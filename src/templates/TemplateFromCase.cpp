#include "templates/TemplateOpeners.h"

namespace qarn {

// Storing the template comes later, with the case-template feature; the viewer's button already
// calls this.
bool addCaseAsTemplate(ClinicRecords&, int) { return false; }

}  // namespace qarn
