#pragma once

class QAbstractButton;

namespace qarn {

// Enter or Return with no Shift, Ctrl or Alt held, while the button has the focus, clicks it.
// The key is consumed, so it never reaches a dialog's default button as well.
void makeEnterClick(QAbstractButton& button);

}  // namespace qarn
