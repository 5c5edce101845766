#include "phrases/PhrasePicker.h"

#include "ui/ProgramValues.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QObject>
#include <QTextEdit>

namespace qarn {
namespace {

void appendPickedPhrase(QWidget& field) {
    const QString picked = program().pickedPhraseText;
    program().pickedPhraseText.clear();
    if (picked.isEmpty()) return;
    if (auto* edit = qobject_cast<QTextEdit*>(&field)) {
        QTextCursor cursor = edit->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(picked);
        edit->setTextCursor(cursor);
    } else if (auto* line = qobject_cast<QLineEdit*>(&field)) {
        line->setText(line->text() + picked);
    }
}

// Watches one field (and a text edit's viewport, which receives its mouse presses).
class PhraseFieldFilter : public QObject {
public:
    PhraseFieldFilter(QWidget& field, int category) : QObject(&field), field_(field), category_(category) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        Q_UNUSED(watched);
        bool open = false;
        if (event->type() == QEvent::MouseButtonPress) {
            open = static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const auto held = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            open = key->key() == Qt::Key_Menu && held == Qt::NoModifier;
        } else if (event->type() == QEvent::ContextMenu) {
            return true;  // the picker replaces the field's own context menu
        }
        if (!open) return false;
        program().phraseCategory = category_;
        openPhrasePickerWindow();
        appendPickedPhrase(field_);
        return true;
    }

private:
    QWidget& field_;
    int category_;
};

}  // namespace

void installPhrasePicker(QWidget& field, int phraseCategory) {
    auto* filter = new PhraseFieldFilter(field, phraseCategory);
    field.installEventFilter(filter);
    if (auto* edit = qobject_cast<QTextEdit*>(&field)) edit->viewport()->installEventFilter(filter);
}

}  // namespace qarn
