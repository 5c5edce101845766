#include "ui/ButtonMnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QShortcutEvent>
#include <QWidget>

namespace qarn {
namespace {

// The one shown and enabled button of the window that underlines the key's letter; null when there
// is none, or more than one, which Qt's own turn-taking then serves.
QAbstractButton* onlyButtonWithLetter(QWidget& window, const QKeySequence& key) {
    QAbstractButton* found = nullptr;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->window() != &window || !button->isVisible() || !button->isEnabled()) continue;
        if (QKeySequence::mnemonic(button->text()) != key) continue;
        if (found) return nullptr;
        found = button;
    }
    return found;
}

class ButtonsFirst : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::Shortcut || !receiver->isWidgetType()) return false;
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        // A button alone with its letter is pressed by Qt itself.
        const bool shared = shortcut->isAmbiguous() || qobject_cast<QMenuBar*>(receiver);
        if (!shared) return false;
        QAbstractButton* button = onlyButtonWithLetter(*static_cast<QWidget*>(receiver)->window(), shortcut->key());
        if (!button) return false;
        if (button->focusPolicy() != Qt::NoFocus) button->setFocus(Qt::ShortcutFocusReason);
        button->animateClick();
        return true;
    }
};

}  // namespace

void letButtonsWinTheirLetters() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    qApp->installEventFilter(new ButtonsFirst(qApp));
}

}  // namespace qarn
