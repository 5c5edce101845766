#include "templates/TemplatePicker.h"

namespace qarn {

// The picker window arrives with the case-template feature; until then nothing is chosen.
bool openTemplatePickerWindow() { return false; }

}  // namespace qarn
