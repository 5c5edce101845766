/*
 * Trims an edit that exceeds the byte limit by deleting backwards from the cursor.
 */
#include "ui/GbkInputLimit.h"

#include "text/GbkText.h"

#include <QLineEdit>

namespace qarn {

void limitToGbkBytes(QLineEdit& box, int maxBytes) {
    // textEdited is not emitted by setText, so the correction below does not call this handler
    // again.
    QObject::connect(&box, &QLineEdit::textEdited, &box, [&box, maxBytes](const QString& edited) {
        if (gbkByteLength(edited) <= maxBytes) return;
        QString text = edited;
        int position = box.cursorPosition();
        // The characters just before the cursor are the ones just typed or pasted.
        while (position > 0 && gbkByteLength(text) > maxBytes) {
            // A surrogate pair is removed whole, never leaving half a character.
            const int width = position > 1 && text.at(position - 1).isLowSurrogate() ? 2 : 1;
            text.remove(position - width, width);
            position -= width;
        }
        if (gbkByteLength(text) > maxBytes) text = cutToGbkBytes(text, maxBytes);
        box.setText(text);
        box.setCursorPosition(position);
    });
}

}  // namespace qarn
