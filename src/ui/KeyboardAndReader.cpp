/*
 * Gives the program's windows their keyboard and screen-reader behaviour through one event filter
 * on the application. The filter prepares a window when it is shown, selects a row when a list is
 * reached by keyboard, and turns Escape into a click on the cancel button. Installing also starts
 * the aids that need no window, such as the focus mark.
 */
#include "ui/KeyboardAndReader.h"

#include "ui/AccessibleNames.h"
#include "ui/ButtonMnemonics.h"
#include "ui/FocusMark.h"
#include "ui/ListFocus.h"
#include "ui/TabOrder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>

namespace qarn {
namespace {

// The program's own windows (each declares Q_OBJECT); message boxes and file dialogs keep Qt's
// behaviour.
bool isProgramWindow(const QObject& object) {
    // isWidgetType comes first because the cast to QWidget is valid only after it.
    return object.isWidgetType() && static_cast<const QWidget&>(object).isWindow() &&
           QLatin1String(object.metaObject()->className()).startsWith(QLatin1String("qarn::"));
}

class Aids : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && isProgramWindow(*watched)) {
            // This runs on each show, not just the first, so controls added while the window was
            // hidden are covered too.
            prepareForKeyboardAndReader(*static_cast<QWidget*>(watched));
        } else if (event->type() == QEvent::FocusIn && isKeyboardFocus(static_cast<QFocusEvent*>(event)->reason())) {
            auto* list = qobject_cast<QAbstractItemView*>(watched);
            if (list && isProgramWindow(*list->window())) selectCurrentRowIfNone(*list);
        } else if (event->type() == QEvent::KeyPress && qobject_cast<QDialog*>(watched) &&
                   isProgramWindow(*watched)) {
            // Only what no control of the window took reaches the window itself.
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
                // Without a usable button the event passes on and the dialog handles Escape
                // itself.
                if (QAbstractButton* cancel = cancelButtonOf(*static_cast<QWidget*>(watched))) {
                    cancel->click();
                    // Consumed, so the dialog's own Escape handling does not run on top of the
                    // click.
                    return true;
                }
            }
        }
        return false;
    }
};

}  // namespace

QAbstractButton* cancelButtonOf(QWidget& window) {
    // The order matters: 取消 wins over 关闭 when a window has both and both are usable.
    for (const QString& name : {QStringLiteral("按钮_取消"), QStringLiteral("按钮_关闭")}) {
        auto* button = window.findChild<QAbstractButton*>(name);
        // findChild also descends into child windows, hence the window() comparison. isVisibleTo
        // asks whether the button would show with its window, so it works before the window itself
        // is visible.
        if (button && button->window() == &window && button->isVisibleTo(&window) && button->isEnabled()) {
            return button;
        }
    }
    return nullptr;
}

void prepareForKeyboardAndReader(QWidget& window) {
    nameControlsFromLabels(window);
    nameEditParts(window);
    letTabLeaveBoxesAndLists(window);
    orderTabsAsSeen(window);
}

void installKeyboardAndReaderAids() {
    // A second filter on the application would prepare each window twice.
    static bool installed = false;
    if (installed) return;
    installed = true;
    qApp->installEventFilter(new Aids(qApp));
    installDropDownNames();
    markFocusClearly();
    letButtonsWinTheirLetters();
}

}  // namespace qarn
