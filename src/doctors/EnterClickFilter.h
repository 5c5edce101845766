#pragma once

class QAbstractButton;

namespace qarn {

// Enter or Return with no Shift, Ctrl or Alt held clicks the focused button.
void installEnterAsClick(QAbstractButton& button);

}  // namespace qarn
