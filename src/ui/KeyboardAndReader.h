#pragma once

class QAbstractButton;
class QWidget;

namespace qarn {

// What every window of the program gets for keyboard and screen-reader users, in one place:
// - when one of its windows is shown: its controls named after their labels, Tab in the order
//   the controls are seen, and Tab leaving multi-line boxes and lists;
// - Escape in a window with a cancel or close button presses that button, so that it does what
//   the button does (a window whose cancel clears what it was opened on must clear it on Escape
//   too); other windows keep the dialog's own Escape;
// - a clearly visible mark on the control that has the focus, and drop-down lists that say
//   their names;
// - Alt and a button's underlined letter pressing that button;
// - a list reached by the keyboard with rows but no selection selecting its current row.
// Once per program, before its first window opens.
void installKeyboardAndReaderAids();

// The window's cancel or close button, or null when it has none (or it is hidden or disabled).
QAbstractButton* cancelButtonOf(QWidget& window);

// The window's controls named, and its Tab order set, as they are when it is shown.
void prepareForKeyboardAndReader(QWidget& window);

}  // namespace qarn
