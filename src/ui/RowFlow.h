#pragma once

#include <vector>

class QWidget;

namespace qarn {

// Rows of controls placed by hand that a narrow window breaks into lines, in their order, like words
// of a text. A group is a control or a label with its box: it moves as one and is never split.
using ControlGroup = std::vector<QWidget*>;

// Fits a row into left..right on one line if it can: each control as narrow as its text lets it
// (with a little room around it), `gap` apart, from `left`; the control `flexible` (may be null) takes
// the width that is left, down to flexibleMinimum. Changes nothing and returns false when the row
// cannot fit so; does nothing and returns true when it fits already.
bool compactRow(const std::vector<QWidget*>& row, int left, int right, int gap, QWidget* flexible = nullptr,
                int flexibleMinimum = 0);

// The groups that do not fit between their places and `right` go onto new lines below the row,
// starting at `left`, `gap` apart; the groups that fit keep their places. Returns how much taller
// the row became (0 when everything fits).
int wrapRowDown(const std::vector<ControlGroup>& row, int left, int right, int gap);

// The same for a row kept to the bottom of its window: the row keeps its last line where it is and
// takes new lines above it, each filled from `left`. Returns how much taller the row became.
int wrapRowUp(const std::vector<ControlGroup>& row, int left, int right, int gap);

}  // namespace qarn
