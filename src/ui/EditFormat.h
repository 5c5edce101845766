#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace qarn {

// The font and colour given to a text box when its window is created.
struct EditFormat {
    QString fontName = QStringLiteral("宋体");
    int pointSize = 9;
    QColor color;  // invalid: the control's default colour
    bool bold = false;
};

// The shared format of the program's text boxes (start-up makes it 21 points, black).
EditFormat& sharedEditFormat();

// Gives a text box (line edit or rich text box) the format's font and colour.
void applyEditFormat(QWidget& box, const EditFormat& format);
// The same with the shared format.
void applySharedEditFormat(QWidget& box);

}  // namespace qarn
