#pragma once

class QAbstractButton;
class QComboBox;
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

// Enter or Return with no Shift, Ctrl or Alt held in the closed drop-down list moves the focus on, as
// Tab does, so that a form is filled field by field with Enter. An editable list keeps its text
// without adding it to its entries.
void makeEnterMoveOn(QComboBox& list);

}  // namespace qarn
