#pragma once

class QWidget;

namespace qarn {

// Gives a text field its quick phrases: a right click or the context-menu key (no Shift,
// Ctrl or Alt) sets the phrase category, opens the picker modally and appends the chosen
// text to the end of the field. Works for QTextEdit and QLineEdit fields.
void installPhrasePicker(QWidget& field, int phraseCategory);

// Opens the phrase picker for program().phraseCategory; the choice lands in
// program().pickedPhraseText.
void openPhrasePickerWindow();

}  // namespace qarn
