#pragma once

class QAbstractButton;
class QKeyEvent;

namespace qarn {

// True when neither Shift, Ctrl nor Alt is held. The keypad's Enter carries the keypad modifier;
// only these three make a key another key.
bool isPlainKey(const QKeyEvent& event);

// Enter or Return with no Shift, Ctrl or Alt held.
bool isPlainEnter(const QKeyEvent& event);

// Enter or Return with no Shift, Ctrl or Alt held, while the button has the focus, clicks it.
// The key is consumed, so it never reaches a dialog's default button as well.
void makeEnterClick(QAbstractButton& button);

}  // namespace qarn
