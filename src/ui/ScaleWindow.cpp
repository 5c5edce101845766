#include "ui/ScaleWindow.h"

#include "ui/ScaleGeometry.h"
#include "ui/ScreenFit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>

namespace qarn {
namespace {

// A control that arranges its own inner parts (scroll bars, viewport, editor) when it is resized:
// its parts are not ours to move.
bool arrangesOwnParts(const QWidget& widget) {
    return qobject_cast<const QAbstractScrollArea*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget) ||
           qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractButton*>(&widget) ||
           qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QMenuBar*>(&widget);
}

// A widget placed by its parent's layout (or by the main window's own arrangement) is left to it.
bool placedByLayout(const QWidget& widget) {
    QWidget* parent = widget.parentWidget();
    if (!parent) return false;
    if (qobject_cast<QMainWindow*>(parent)) return true;
    return parent->layout() && parent->layout()->indexOf(const_cast<QWidget*>(&widget)) >= 0;
}

// The client area of a top-level window: a main window's central widget, otherwise the window itself.
QSize clientSize(QWidget& window) {
    if (auto* mainWindow = qobject_cast<QMainWindow*>(&window); mainWindow && mainWindow->centralWidget()) {
        if (window.layout()) window.layout()->activate();
        return mainWindow->centralWidget()->size();
    }
    return window.size();
}

void scaleTree(QWidget& widget, int numerator, int denominator, bool isRoot) {
    if (!arrangesOwnParts(widget)) {
        for (QObject* object : widget.children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow()) scaleTree(*child, numerator, denominator, false);
        }
    }
    if (isRoot && widget.isWindow()) {
        fitIntoScreen(widget, scaledTopLevelRect(widget.frameGeometry(), clientSize(widget), numerator, denominator));
    } else if (!placedByLayout(widget)) {
        widget.setGeometry(scaledChildRect(widget.geometry(), numerator, denominator));
    }
    widget.update();
}

int& dpiSetting() {
    static int dpi = 96;
    return dpi;
}

}  // namespace

int screenDpi() { return dpiSetting(); }

void setScreenDpi(int dpi) { dpiSetting() = dpi; }

void scaleWindow(QWidget& window, int denominator, int numerator, bool given) {
    if (!given) numerator = screenDpi();
    if (denominator == 0) return;
    scaleTree(window, numerator, denominator, true);
}

}  // namespace qarn
