#pragma once

#include <QSize>

class QWidget;

namespace qarn {

// Places a window at 50,50 with its design size, then applies the display scaling, which also
// fits it into the screen's available area.
void placeWindow(QWidget& window, const QSize& designSize);

// The large window font of the case and patient forms, then placeWindow.
void prepareWindow(QWidget& window, const QSize& designSize);

}  // namespace qarn
