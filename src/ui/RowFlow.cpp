/*
 * Rearranges hand-placed controls by reading their current geometry and moving them, without a
 * layout. Both wrapping functions let fillLines deal the groups into lines by width and placeLines
 * move them. Moving changes no group's size, so lines can be measured before or after they are
 * placed. compactRow keeps one line and changes widths instead.
 */
#include "ui/RowFlow.h"

#include <QWidget>
#include <algorithm>

namespace qarn {
namespace {

// A group must not be empty, and its controls must stand from left to right: the first gives the
// left edge, the last the right.
int leftOf(const ControlGroup& group) {
    return group.front()->x();
}
int rightOf(const ControlGroup& group) {
    return group.back()->x() + group.back()->width();
}
int widthOf(const ControlGroup& group) {
    return rightOf(group) - leftOf(group);
}
int topOf(const ControlGroup& group) {
    int top = group.front()->y();
    for (QWidget* control : group) top = std::min(top, control->y());
    return top;
}
int heightOf(const ControlGroup& group) {
    int bottom = 0;
    for (QWidget* control : group) bottom = std::max(bottom, control->y() + control->height());
    return bottom - topOf(group);
}

// Moves the group as one, its top left corner to the point.
void moveGroup(const ControlGroup& group, int x, int y) {
    // Both shifts are worked out before the first move, since moving a control would change the
    // group's own edges.
    const int dx = x - leftOf(group);
    const int dy = y - topOf(group);
    for (QWidget* control : group) control->move(control->x() + dx, control->y() + dy);
}

using Line = std::vector<const ControlGroup*>;

// The groups in lines no wider than left..right, each line as full as it can be.
std::vector<Line> fillLines(const std::vector<const ControlGroup*>& groups, int left, int right, int gap) {
    std::vector<Line> lines;
    int x = right + 1;
    for (const ControlGroup* group : groups) {
        // A group wider than the whole line still gets one to itself. From 0 to 100 with gap 10,
        // widths 40 and 50 share a line, ending exactly at 100, and a 30 after them starts the
        // next.
        if (lines.empty() || x + widthOf(*group) > right) {
            lines.emplace_back();
            x = left;
        }
        lines.back().push_back(group);
        x += widthOf(*group) + gap;
    }
    return lines;
}

int lineHeight(const Line& line) {
    int height = 0;
    for (const ControlGroup* group : line) height = std::max(height, heightOf(*group));
    return height;
}

// Places the lines from `top` down; returns the bottom of the last.
int placeLines(const std::vector<Line>& lines, int left, int top, int gap) {
    for (const Line& line : lines) {
        int x = left;
        for (const ControlGroup* group : line) {
            moveGroup(*group, x, top);
            x += widthOf(*group) + gap;
        }
        top += lineHeight(line) + gap;
    }
    // Takes back the gap added after the last line.
    return top - gap;
}

// Every group inside the width, none over the one before it.
bool fits(const std::vector<ControlGroup>& row, int right) {
    int previousRight = leftOf(row.front());
    for (const ControlGroup& group : row) {
        if (leftOf(group) < previousRight || rightOf(group) > right) return false;
        previousRight = rightOf(group);
    }
    return true;
}

}  // namespace

int wrapRowDown(const std::vector<ControlGroup>& row, int left, int right, int gap) {
    if (row.empty() || fits(row, right)) return 0;
    int rowBottom = 0;
    std::vector<const ControlGroup*> moving;
    for (const ControlGroup& group : row) {
        rowBottom = std::max(rowBottom, topOf(group) + heightOf(group));
        // Once one group has gone over the edge, all later ones follow it, which keeps the order.
        if (!moving.empty() || rightOf(group) > right) moving.push_back(&group);
    }
    const int bottom = placeLines(fillLines(moving, left, right, gap), left, rowBottom + gap, gap);
    return bottom - rowBottom;
}

int wrapRowUp(const std::vector<ControlGroup>& row, int left, int right, int gap) {
    if (row.empty() || fits(row, right)) return 0;
    int rowTop = topOf(row.front());
    int rowBottom = 0;
    std::vector<const ControlGroup*> all;
    for (const ControlGroup& group : row) {
        rowTop = std::min(rowTop, topOf(group));
        rowBottom = std::max(rowBottom, topOf(group) + heightOf(group));
        all.push_back(&group);
    }
    const std::vector<Line> lines = fillLines(all, left, right, gap);
    // Starts at -gap because there is one gap fewer than lines: two lines of 30 with gap 10 give
    // 70.
    int height = -gap;
    for (const Line& line : lines) height += lineHeight(line) + gap;
    const int top = rowBottom - height;
    placeLines(lines, left, top, gap);
    return rowTop - top;
}

bool compactRow(const std::vector<QWidget*>& row, int left, int right, int gap, QWidget* flexible,
                int flexibleMinimum) {
    std::vector<ControlGroup> groups;
    for (QWidget* control : row) groups.push_back({control});
    if (row.empty() || fits(groups, right)) return true;
    constexpr int room = 12;
    std::vector<int> widths;
    int total = gap * (static_cast<int>(row.size()) - 1);
    for (QWidget* control : row) {
        // A control may shrink to its hint plus room but is never widened here.
        const int width = control == flexible ? flexibleMinimum
                                              : std::min(control->width(), control->minimumSizeHint().width() + room);
        widths.push_back(width);
        total += width;
    }
    // Checked before any control is touched, so a row that cannot fit keeps its geometry.
    if (left + total > right) return false;
    int x = left;
    for (std::size_t i = 0; i < row.size(); ++i) {
        int width = widths[i];
        // The flexible control gets its minimum plus the spare width, but no more than it had.
        // With 0 to 300, a total of 250 and a minimum of 80, it gets at most 130.
        if (row[i] == flexible) width = std::min(flexible->width(), flexibleMinimum + right - (left + total));
        row[i]->setGeometry(x, row[i]->y(), width, row[i]->height());
        x += width + gap;
    }
    return true;
}

}  // namespace qarn
