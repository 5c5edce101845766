#include "phrases/PhraseOpeners.h"

namespace qarn {

// The picker window comes later, with the quick-phrase feature; until then nothing is picked.
std::optional<QString> openPhrasePickerWindow(ClinicRecords&, int) { return std::nullopt; }

}  // namespace qarn
