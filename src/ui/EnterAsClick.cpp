/*
 * Turns a plain Enter into another action by means of event filters: a click for buttons, a Tab
 * for drop-down lists. Each filter is a child of the control it watches, and both share
 * isPlainEnter to recognise the key.
 */
#include "ui/EnterAsClick.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace qarn {

bool isPlainKey(const QKeyEvent& event) {
    return !(event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

bool isPlainEnter(const QKeyEvent& event) {
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && isPlainKey(event);
}

namespace {

class EnterClickFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isPlainEnter(*key)) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // A disabled button leaves the key unconsumed, so it takes its normal course.
        if (!button || !button->isEnabled()) return false;
        // A key held down clicks once; its repeats are swallowed without a click.
        if (!key->isAutoRepeat()) button->click();
        return true;
    }
};

class EnterMoveOnFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !isPlainEnter(*static_cast<QKeyEvent*>(event))) return false;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // sendEvent delivers before it returns, so the event can live on the stack.
        QCoreApplication::sendEvent(watched, &tab);
        return true;
    }
};

}  // namespace

void makeEnterClick(QAbstractButton& button) {
    // One filter per button, owned by it, so it goes when the button goes.
    button.installEventFilter(new EnterClickFilter(&button));
}

void makeEnterMoveOn(QComboBox& list) {
    list.installEventFilter(new EnterMoveOnFilter(&list));
}

}  // namespace qarn
