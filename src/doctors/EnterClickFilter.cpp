/*
 * Turns a plain Enter or Return press on one button into a click; the filter is the button's child
 * and is deleted with it, so its reference stays valid.
 */
#include "doctors/EnterClickFilter.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace qarn {
namespace {
class EnterClickFilter : public QObject {
public:
    explicit EnterClickFilter(QAbstractButton& button) : QObject(&button), button_(button) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &button_ || event->type() != QEvent::KeyPress) return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
        // The keypad's Enter carries KeypadModifier, which this mask leaves out, so it clicks too.
        if (key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return false;
        button_.click();
        return true;
    }

private:
    QAbstractButton& button_;
};
}  // namespace

void installEnterAsClick(QAbstractButton& button) {
    button.installEventFilter(new EnterClickFilter(button));
}

}  // namespace qarn
