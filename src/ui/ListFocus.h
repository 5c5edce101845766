#pragma once

#include <Qt>

class QAbstractItemView;

namespace qarn {

// Whether the focus came by the keyboard (Tab, Shift+Tab, Alt and a label's letter).
bool isKeyboardFocus(Qt::FocusReason reason);

// A list that has rows but no selection selects its current row, the first when none is current,
// so that the buttons acting on "the selected row" need no Space or arrow first.
void selectCurrentRowIfNone(QAbstractItemView& list);

}  // namespace qarn
