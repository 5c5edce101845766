#include "app/WindowSet.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace qarn {
namespace {

const QString mainWindowName = QStringLiteral("MainWindow");
// Marks the windows hidePrograms hid, so that showPrograms brings back those and no window that
// merely still exists (a dialog between its closing and its destruction).
const char* const hiddenIntoTray = "qarnHiddenIntoTray";
// The order in which the windows of the set were last shown.
const char* const shownOrder = "qarnShownOrder";

bool isModal(const QWidget* window) {
    return window->windowModality() != Qt::NonModal;
}

// Notes each show of a window of the set; modal windows must come back in that order, because Qt
// gives the input to the modal window shown last.
class ShowOrderTracker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            windowSetNames().contains(watched->objectName()) && static_cast<QWidget*>(watched)->isWindow()) {
            watched->setProperty(shownOrder, ++count_);
        }
        return false;
    }

private:
    qlonglong count_ = 0;
};

// QDialog's own hide ends a running exec(), which would close a modal window that is only meant to
// go into the tray; the plain widget hide keeps it open and waiting.
void hideWindow(QWidget* window) {
    window->QWidget::setVisible(false);
    window->setProperty(hiddenIntoTray, true);
}

void showWindow(QWidget* window) {
    window->QWidget::setVisible(true);
    window->setProperty(hiddenIntoTray, QVariant());
}

bool isShownOrHiddenIntoTray(const QWidget* window) {
    return window->isVisible() || window->property(hiddenIntoTray).toBool();
}

}  // namespace

const QStringList& windowSetNames() {
    static const QStringList names{
        mainWindowName,
        QStringLiteral("EditCaseWindow"),
        QStringLiteral("CaseViewWindow"),
        QStringLiteral("CaseQueryWindow"),
        QStringLiteral("CaseInfoWindow"),
        QStringLiteral("PrintSettingsWindow"),
        QStringLiteral("PhrasePickerWindow"),
        QStringLiteral("OverviewWindow"),
        QStringLiteral("BackupWindow"),
        QStringLiteral("NewCaseWindow"),
        QStringLiteral("EditPatientWindow"),
        QStringLiteral("DoctorWindow"),
        QStringLiteral("AddCaseWindow"),
        QStringLiteral("ClinicInfoWindow"),
    };
    return names;
}

QList<QWidget*> openWindowsOfSet() {
    const QWidgetList topLevel = QApplication::topLevelWidgets();
    QList<QWidget*> open;
    for (const QString& name : windowSetNames()) {
        for (QWidget* window : topLevel) {
            if (window->objectName() == name) open.append(window);
        }
    }
    return open;
}

void hidePrograms() {
    const QList<QWidget*> windows = openWindowsOfSet();
    // MainWindow is only hidden, not minimized as well: under X11 the minimized state comes back
    // late from the server after the window is shown again, and the next press would then show an
    // already shown program instead of hiding it.
    for (QWidget* window : windows) {
        if (window->objectName() == mainWindowName) hideWindow(window);
    }
    for (QWidget* window : windows) {
        if (window->objectName() != mainWindowName && window->isVisible()) hideWindow(window);
    }
}

void showPrograms() {
    const QList<QWidget*> windows = openWindowsOfSet();
    QList<QWidget*> mainWindows;
    QList<QWidget*> others;
    for (QWidget* window : windows) {
        if (window->objectName() == mainWindowName) {
            mainWindows.append(window);
        } else if (isShownOrHiddenIntoTray(window)) {
            others.append(window);
        }
    }
    // Set order, except that the modal windows follow in the order they were opened.
    std::stable_sort(others.begin(), others.end(), [](const QWidget* a, const QWidget* b) {
        if (!isModal(a) || !isModal(b)) return !isModal(a) && isModal(b);
        return a->property(shownOrder).toLongLong() < b->property(shownOrder).toLongLong();
    });

    for (QWidget* window : mainWindows) showWindow(window);
    for (QWidget* window : others) showWindow(window);
    for (QWidget* window : mainWindows) {
        window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        window->raise();
        window->activateWindow();
    }
    // The window that had the input gets it back.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void trackWindowSetOrder() {
    static ShowOrderTracker* tracker = nullptr;
    if (tracker || !qApp) return;
    tracker = new ShowOrderTracker(qApp);
    qApp->installEventFilter(tracker);
}

}  // namespace qarn
