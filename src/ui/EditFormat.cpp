#include "ui/EditFormat.h"

#include <QFont>
#include <QPalette>
#include <QTextEdit>
#include <QWidget>

namespace qarn {

EditFormat& sharedEditFormat() {
    static EditFormat format;
    return format;
}

void applyEditFormat(QWidget& box, const EditFormat& format) {
    QFont font = box.font();
    font.setFamily(format.fontName);
    font.setPointSize(format.pointSize);
    // Part of the format, since the text box's current format, not its font, shapes the text set later.
    font.setBold(format.bold);
    box.setFont(font);
    if (format.color.isValid()) {
        QPalette palette = box.palette();
        palette.setColor(QPalette::Text, format.color);
        box.setPalette(palette);
    }
    if (auto* textEdit = qobject_cast<QTextEdit*>(&box)) {
        textEdit->setCurrentFont(font);
        if (format.color.isValid()) textEdit->setTextColor(format.color);
    }
}

void applySharedEditFormat(QWidget& box) {
    applyEditFormat(box, sharedEditFormat());
}

}  // namespace qarn
