#include "templates/TemplateFromCase.h"

namespace qarn {

// Storing the template arrives with the template feature; the viewer's button already calls this.
bool addCaseAsTemplate(QWidget&) {
    return false;
}

}  // namespace qarn
