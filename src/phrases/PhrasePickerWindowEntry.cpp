#include "phrases/PhrasePicker.h"

namespace qarn {

// The picker window arrives with the quick-phrase feature; until then nothing is picked.
void openPhrasePickerWindow() {}

}  // namespace qarn
