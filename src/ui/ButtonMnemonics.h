#pragma once

namespace qarn {

// Alt and a button's underlined letter press that button even when a menu of the same window
// underlines the same letter (增加病例记录(&a) and 关于(&a)): Qt would only move the focus to the
// button on the first press and open the menu on the second. The menus keep their letters after
// Alt alone or F10, in the menu bar's own navigation. Once per program.
void letButtonsWinTheirLetters();

}  // namespace qarn
