#include "templates/TemplateOpeners.h"

namespace qarn {

// The picker window comes later, with the case-template feature; until then nothing is chosen.
std::optional<CaseTexts> openTemplatePickerWindow(ClinicRecords&) { return std::nullopt; }

}  // namespace qarn
