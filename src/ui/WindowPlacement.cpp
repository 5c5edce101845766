/*
 * Sets the design geometry before scaling, because scaleWindow works from the geometry the window
 * has at that moment.
 */
#include "ui/WindowPlacement.h"

#include "ui/ScaleWindow.h"

#include <QFont>
#include <QWidget>

namespace qarn {

void placeWindow(QWidget& window, const QSize& designSize) {
    window.setGeometry(50, 50, designSize.width(), designSize.height());
    scaleWindow(window, 100);
}

void prepareWindow(QWidget& window, const QSize& designSize) {
    QFont font = window.font();
    font.setFamily(QStringLiteral("微软雅黑"));
    font.setPointSize(14);
    // Set before placing, as the least size measured for the screen fit depends on the font.
    window.setFont(font);
    placeWindow(window, designSize);
}

}  // namespace qarn
