#pragma once

class QWidget;

namespace qarn {

// Chains the window's controls for Tab in the order the eye reads them: a layout's rows top to
// bottom and each row left to right; controls placed without a layout by their position.
void orderTabsAsSeen(QWidget& window);

// Tab in a multi-line box or a list moves on to the next control, instead of typing a tab or
// walking the list's cells, so that no control keeps Tab from the buttons.
void letTabLeaveBoxesAndLists(QWidget& window);

}  // namespace qarn
