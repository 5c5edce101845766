#pragma once

class QLineEdit;
class QString;

namespace qarn {

// Keeps a one-line box at least as wide as the widest text it is meant to show, in its own font, also
// after that font changes (the shared edit format is often applied after the box is laid out), so that
// such a text is never shown with its start cut off.
void keepWideEnoughFor(QLineEdit& box, const QString& widest);

// The widest identity card number: 18 digits.
const QString& widestIdCardNumber();

}  // namespace qarn
