#pragma once

#include <QList>

class QLabel;
class QLayout;
class QLineEdit;
class QWidget;

namespace qarn {

class Settings;

// The print date of a window that prints a case: now to the minute, in the shared edit format,
// checked as a print date when the box loses the focus, and editable only when the print
// settings allow a date of one's own.
struct PrintDateBox {
    QLabel* label = nullptr;
    QLineEdit* box = nullptr;
};

PrintDateBox makePrintDateBox(QWidget& parent, const Settings& settings, int minimumWidth);

// Lays out such a window: the top row, the body taking the spare height, and a bottom row with
// the buttons on the left and the print date on the right.
void layOutWithPrintDateRow(QWidget& window, QLayout* top, QWidget* body, const QList<QWidget*>& buttons,
                            const PrintDateBox& printDate);

}  // namespace qarn
