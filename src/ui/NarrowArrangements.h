#pragma once

#include <functional>

class QBoxLayout;
class QGridLayout;
class QWidget;

namespace qarn {

// A window whose controls need more width than a small screen has offers narrower arrangements of
// them. They are tried in the order they were offered, each only while the window is still too wide,
// so that a large screen shows the window as designed.
void offerNarrowerArrangement(QWidget& window, std::function<void()> arrange);

// Applies the offered arrangements one after the other until needsNarrowing says no more; each is
// used once. True when any was applied.
bool narrowUntil(QWidget& window, const std::function<bool()>& needsNarrowing);

// Arrangements most windows can use:
// a row of panels or boxes becomes a column, the first on top;
void offerStacking(QWidget& window, QBoxLayout& row);
// a row of buttons breaks into two lines, then into three, keeping their order;
void offerWrapping(QWidget& window, QBoxLayout& row);
// a grid of label-and-box pairs (label in an even column, box beside it) is laid out one pair to a
// row, in reading order; a box that spanned several columns keeps to its own.
void offerSingleColumn(QWidget& window, QGridLayout& pairs);
// a grid of cells, each `rowsPerCell` rows high (a caption above its box: 2), is laid out in
// `columns` columns, in reading order; a cell that spanned the whole grid keeps a row to itself.
void offerFewerColumns(QWidget& window, QGridLayout& grid, int columns, int rowsPerCell = 1);

}  // namespace qarn
