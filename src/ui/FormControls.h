#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QPushButton;
class QWidget;

namespace qarn {

// A button with its caption as accessible name that is never a dialog default: Enter in a text
// box must not press it.
QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& caption, QSize minimumSize);
// The same, and Enter clicks it while it has the focus.
QPushButton* makeEnterButton(QWidget* parent, const QString& objectName, const QString& caption, QSize minimumSize);

// Runs an action whenever the widget loses the keyboard focus.
void whenFocusLeaves(QWidget& widget, std::function<void()> action);

// "first" … "last", the entries of the age, hour and minute lists.
QStringList numberTexts(int first, int last);

}  // namespace qarn
