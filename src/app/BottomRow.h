#pragma once

namespace qarn {

struct MainWindowControls;

// The patient's buttons keep their left edges and 加载更多 keeps to the lower right corner, so on
// a narrow screen 加载更多 would slide under 打印处置单. When it would, the row of buttons is
// narrowed in proportion, not below what each caption needs, and 加载更多 takes the room after it.
void keepBottomRowApart(const MainWindowControls& controls);

// On a window too narrow for the designed rows (a small screen at a high dpi), the buttons that do not
// fit the search row go onto a line below it, the patient's buttons break into lines above their row,
// and the patient list between them gives up the height those lines take. False, with the list left
// as it was, when that would leave the list less than its least height: the caller places the controls
// again as anchored.
bool wrapRowsWhenNarrow(const MainWindowControls& controls, int clientWidth);

}  // namespace qarn
