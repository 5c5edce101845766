#pragma once

class QString;
class QWidget;

namespace qarn {

// What a screen reader says for a control labelled `labelText`: the label without its accelerator
// marker and without the trailing colon ("姓名：" -> "姓名", "手机号(&P):" -> "手机号").
QString nameFromLabel(const QString& labelText);

// Names every control of the window that one of its labels is the buddy of after that label, so
// that the name a reader says is the text the user sees beside the control.
void nameControlsFromLabels(QWidget& window);

// Gives the line inside each editable drop-down list of the window the list's own name: a reader
// meets it as a control of its own.
void nameEditParts(QWidget& window);

// On the platforms where a drop-down list's accessible name is its current entry, makes it the
// list's own name (its label), with the entry as its value. Once per program.
void installDropDownNames();

}  // namespace qarn
