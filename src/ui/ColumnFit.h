#pragma once

#include <vector>

class QTableView;

namespace qarn {

// Gives a list its designed column widths while they fit beside a last column that stretches. In
// a narrower list the designed columns narrow in proportion, down to what their titles need, so
// the last column stays in view instead of behind the horizontal scroll bar.
void keepColumnsInView(QTableView& view, std::vector<int> designedWidths);

}  // namespace qarn
