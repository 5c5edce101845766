/*
 * Small helpers for building forms: buttons set up alike, an action tied to a focus loss, and
 * number lists for drop-downs. The Enter button is the plain one with the click filter added.
 */
#include "ui/FormControls.h"

#include "ui/EnterAsClick.h"

#include <QEvent>
#include <QPushButton>

namespace qarn {
namespace {

class FocusLeaveFilter : public QObject {
public:
    // The watched widget is the parent, so the filter and whatever the action captured live as
    // long as the widget.
    FocusLeaveFilter(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) action_();
        return false;
    }

private:
    std::function<void()> action_;
};

}  // namespace

QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& caption, QSize minimumSize) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(caption);
    button->setMinimumSize(minimumSize);
    // Push buttons inside a QDialog are auto-default unless told otherwise.
    button->setAutoDefault(false);
    return button;
}

QPushButton* makeEnterButton(QWidget* parent, const QString& objectName, const QString& caption, QSize minimumSize) {
    QPushButton* button = makeButton(parent, objectName, caption, minimumSize);
    makeEnterClick(*button);
    return button;
}

void whenFocusLeaves(QWidget& widget, std::function<void()> action) {
    widget.installEventFilter(new FocusLeaveFilter(&widget, std::move(action)));
}

QStringList numberTexts(int first, int last) {
    QStringList texts;
    // Both ends are included: 5 and 7 give "5", "6", "7"; a first above last gives an empty list.
    for (int number = first; number <= last; ++number) texts.append(QString::number(number));
    return texts;
}

}  // namespace qarn
