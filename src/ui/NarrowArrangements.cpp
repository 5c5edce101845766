/*
 * Stores layout changes as child objects of a window and runs them later, one at a time, for as
 * long as the caller's test still asks for less width. The order of the offer calls decides what
 * is tried first. The ready-made offers hold their layout through a QPointer, so a change does
 * nothing once its layout is gone. The rearranging functions empty a layout completely, then put
 * the same widgets back in new places.
 */
#include "ui/NarrowArrangements.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace qarn {
namespace {

// Held by the window, so that it lives as long as the layouts it rearranges.
class NarrowerArrangement : public QObject {
public:
    NarrowerArrangement(QWidget& window, std::function<void()> arrange)
        : QObject(&window), arrange_(std::move(arrange)) {}
    void apply() const { arrange_(); }

private:
    std::function<void()> arrange_;
};

// Every widget and spacer of the row, in order, also those already moved into lines of it.
std::vector<QLayoutItem*> takeItems(QLayout& layout) {
    std::vector<QLayoutItem*> items;
    // takeAt removes the item and hands it to the caller, so index 0 is the next item each time
    // until null ends the loop.
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QLayout* inner = item->layout()) {
            // The inner layout is emptied before it is deleted, because a box layout deletes the
            // items it still holds. This is what lets a row already split into two lines be split
            // again into three.
            std::vector<QLayoutItem*> nested = takeItems(*inner);
            items.insert(items.end(), nested.begin(), nested.end());
            delete inner;
        } else {
            items.push_back(item);
        }
    }
    return items;
}

// A label stays on the line of the box it names.
bool namesNext(QLayoutItem* item, const std::vector<QLayoutItem*>& items, std::size_t index) {
    auto* label = qobject_cast<QLabel*>(item->widget());
    if (!label || !label->buddy()) return false;
    // Spacers between the label and its box are skipped; only the next widget decides.
    for (std::size_t next = index + 1; next < items.size(); ++next) {
        if (items[next]->widget()) return items[next]->widget() == label->buddy();
    }
    return false;
}

void wrapInto(QBoxLayout& row, int lines) {
    // Example for two lines: a label with its box, 时, and buttons A and B make three units, as the
    // box and 时 begin none. With two units to a line, the first line gets label, box, 时 and A, the
    // second B.
    const std::vector<QLayoutItem*> items = takeItems(row);
    // The units that may begin a line: each widget, but a box together with its label before it and a
    // unit's word after it (时 after the hour).
    std::vector<bool> beginsUnit(items.size(), false);
    int units = 0;
    bool afterLabel = false;
    bool afterWidget = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i]->widget()) continue;
        auto* label = qobject_cast<QLabel*>(items[i]->widget());
        // A label without a buddy counts as a unit's word only after some widget, so such a label
        // at the start of the row still begins a unit.
        const bool unitWord = label && !label->buddy() && afterWidget;
        afterWidget = true;
        beginsUnit[i] = !afterLabel && !unitWord;
        if (beginsUnit[i]) ++units;
        afterLabel = namesNext(items[i], items, i);
    }
    // Rounded up, so that the units never need more than `lines` lines: 5 units in 2 lines give 3
    // and 2.
    const int perLine = (units + lines - 1) / lines;
    row.setDirection(QBoxLayout::TopToBottom);
    QBoxLayout* line = nullptr;
    // Starts as if a line were full, so that the first unit opens one.
    int onLine = perLine;
    for (std::size_t i = 0; i < items.size(); ++i) {
        QLayoutItem* item = items[i];
        if (beginsUnit[i] && onLine == perLine) {
            line = new QHBoxLayout;
            row.addLayout(line);
            onLine = 0;
        }
        if (!line) {  // a stretch or spacing before the first control
            delete item;
            continue;
        }
        if (beginsUnit[i]) ++onLine;
        // Spacers, boxes after their labels and unit words join the current line uncounted, so a
        // unit is never torn apart.
        line->addItem(item);
    }
}

struct GridCell {
    QLayoutItem* item;
    int row;
    int column;
};

void layOutSingleColumn(QGridLayout& grid) {
    std::vector<GridCell> cells;
    // Taken from the end, because takeAt shifts the indexes of later items; the position must be
    // read while the item is still in the grid.
    for (int i = grid.count() - 1; i >= 0; --i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid.getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        cells.push_back({grid.takeAt(i), row, column});
    }
    // Reading order: row by row, each pair's label before its box.
    std::sort(cells.begin(), cells.end(), [](const GridCell& a, const GridCell& b) {
        return std::pair(a.row, a.column) < std::pair(b.row, b.column);
    });
    int row = -1;
    for (const GridCell& cell : cells) {
        // A label opens the next row and its box follows it there: columns 0, 1, 2, 3 of one row
        // become (0,0), (0,1), (1,0), (1,1).
        const bool isLabel = cell.column % 2 == 0;
        if (isLabel) ++row;
        // The lower bound of 0 covers a box that comes before any label.
        grid.addItem(cell.item, std::max(row, 0), isLabel ? 0 : 1);
    }
    // The columns the pairs no longer use must not keep their stretch or least width.
    for (int column = 2; column < grid.columnCount(); ++column) {
        grid.setColumnStretch(column, 0);
        grid.setColumnMinimumWidth(column, 0);
    }
}

struct PlacedItem {
    QLayoutItem* item;
    int row;
    int column;
    int columnSpan;
};

void layOutInColumns(QGridLayout& grid, int columns, int rowsPerCell) {
    std::vector<int> stretch;
    // The first cell's row stretches are the pattern for all rows of cells, so they are read
    // before the grid changes.
    for (int k = 0; k < rowsPerCell; ++k) stretch.push_back(grid.rowStretch(k));
    std::vector<PlacedItem> items;
    for (int i = grid.count() - 1; i >= 0; --i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid.getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        items.push_back({grid.takeAt(i), row, column, columnSpan});
    }
    // Grid row 3 with two rows to a cell is cell row 1, remainder 1. Sorting by cell and then by
    // remainder keeps a caption directly before its box.
    const auto cellOf = [rowsPerCell](const PlacedItem& p) { return std::pair(p.row / rowsPerCell, p.column); };
    std::sort(items.begin(), items.end(), [&](const PlacedItem& a, const PlacedItem& b) {
        return std::tuple(cellOf(a), a.row % rowsPerCell) < std::tuple(cellOf(b), b.row % rowsPerCell);
    });
    int cellRow = 0;
    // -1 means that no cell has been placed yet, so a wide first cell stays in row 0.
    int cellColumn = -1;
    bool wide = false;
    std::pair<int, int> lastCell{-1, -1};
    for (const PlacedItem& placed : items) {
        if (cellOf(placed) != lastCell) {
            lastCell = cellOf(placed);
            // The topmost item of a cell decides for the whole cell whether it is wide.
            wide = placed.columnSpan > 1;
            if (wide) {
                if (cellColumn != -1) ++cellRow;
                // Marking the row full sends the next cell to a new one. With two columns, cells
                // A, B, C, wide W and D land at (0,0), (0,1), (1,0), row 2 and (3,0).
                cellColumn = columns - 1;  // the row is full
            } else if (++cellColumn == columns) {
                cellColumn = 0;
                ++cellRow;
            }
        }
        grid.addItem(placed.item, cellRow * rowsPerCell + placed.row % rowsPerCell, wide ? 0 : cellColumn, 1,
                     wide ? columns : 1);
    }
    for (int row = 0; row <= cellRow; ++row) {
        for (int k = 0; k < rowsPerCell; ++k) grid.setRowStretch(row * rowsPerCell + k, stretch[k]);
    }
    for (int column = columns; column < grid.columnCount(); ++column) {
        grid.setColumnStretch(column, 0);
        grid.setColumnMinimumWidth(column, 0);
    }
}

}  // namespace

void offerNarrowerArrangement(QWidget& window, std::function<void()> arrange) {
    // The window owns the new object as its parent; narrowUntil deletes it earlier if it is used.
    new NarrowerArrangement(window, std::move(arrange));
}

bool narrowUntil(QWidget& window, const std::function<bool()>& needsNarrowing) {
    bool applied = false;
    // Without a meta-object of its own it is told from the window's other children by its type.
    std::vector<NarrowerArrangement*> offered;
    // Collected before any is applied, because deleting an arrangement changes the list of
    // children being walked.
    for (QObject* child : window.children()) {
        if (auto* arrangement = dynamic_cast<NarrowerArrangement*>(child)) offered.push_back(arrangement);
    }
    for (NarrowerArrangement* arrangement : offered) {
        // Asked again before each step; arrangements not reached stay offered for a later call.
        if (!needsNarrowing()) break;
        arrangement->apply();
        delete arrangement;
        applied = true;
    }
    return applied;
}

void offerStacking(QWidget& window, QBoxLayout& row) {
    QPointer<QBoxLayout> layout(&row);
    offerNarrowerArrangement(window, [layout] {
        if (layout) layout->setDirection(QBoxLayout::TopToBottom);
    });
}

void offerWrapping(QWidget& window, QBoxLayout& row) {
    QPointer<QBoxLayout> layout(&row);
    // Two separate offers, so three lines are tried only if two were still too wide.
    for (int lines : {2, 3}) {
        offerNarrowerArrangement(window, [layout, lines] {
            if (layout) wrapInto(*layout, lines);
        });
    }
}

void offerSingleColumn(QWidget& window, QGridLayout& pairs) {
    QPointer<QGridLayout> layout(&pairs);
    offerNarrowerArrangement(window, [layout] {
        if (layout) layOutSingleColumn(*layout);
    });
}

void offerFewerColumns(QWidget& window, QGridLayout& grid, int columns, int rowsPerCell) {
    QPointer<QGridLayout> layout(&grid);
    offerNarrowerArrangement(window, [layout, columns, rowsPerCell] {
        if (layout) layOutInColumns(*layout, columns, rowsPerCell);
    });
}

}  // namespace qarn
