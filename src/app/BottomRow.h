#pragma once

namespace qarn {

struct MainWindowControls;

// The patient's buttons keep their left edges and 加载更多 keeps to the lower right corner, so on
// a narrow screen 加载更多 would slide under 打印处置单. When it would, the row of buttons is
// narrowed in proportion, not below what each caption needs, and 加载更多 takes the room after it.
void keepBottomRowApart(const MainWindowControls& controls);

}  // namespace qarn
