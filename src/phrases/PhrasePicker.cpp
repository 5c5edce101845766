/*
 * Opens the phrase picker from a text field and adds the chosen text at its end. An event filter
 * on the field turns a right press or a plain menu key into a call of openPhrasePickerWindow, then
 * appends what comes back. The filter also swallows the events it acts on, so the field does not
 * handle them too.
 */
#include "phrases/PhraseOpeners.h"

#include "ui/EnterAsClick.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QObject>
#include <QTextEdit>

namespace qarn {
namespace {

void appendPickedPhrase(QWidget& field, const QString& picked) {
    if (picked.isEmpty()) return;
    if (auto* edit = qobject_cast<QTextEdit*>(&field)) {
        // textCursor() returns a copy, so the text goes in at the end wherever the user's caret
        // stood; setting the copy back then moves the caret behind the new text.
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
    // The field is the filter's parent and deletes it, so field_ stays valid as long as the filter
    // can be called.
    PhraseFieldFilter(ClinicRecords& records, QWidget& field, int category)
        : QObject(&field), records_(records), field_(field), category_(category) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        Q_UNUSED(watched);
        bool open = false;
        if (event->type() == QEvent::MouseButtonPress) {
            open = static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            open = key->key() == Qt::Key_Menu && isPlainKey(*key);
        } else if (event->type() == QEvent::ContextMenu) {
            // The picker was already opened by the press or key, so this event is only consumed.
            return true;  // the picker replaces the field's own context menu
        }
        if (!open) return false;
        if (const std::optional<QString> picked = openPhrasePickerWindow(records_, category_)) {
            appendPickedPhrase(field_, *picked);
        }
        return true;
    }

private:
    ClinicRecords& records_;
    QWidget& field_;
    int category_;
};

}  // namespace

void installPhrasePicker(ClinicRecords& records, QWidget& field, int phraseCategory) {
    auto* filter = new PhraseFieldFilter(records, field, phraseCategory);
    field.installEventFilter(filter);
    if (auto* edit = qobject_cast<QTextEdit*>(&field)) edit->viewport()->installEventFilter(filter);
}

void installCasePhrasePickers(ClinicRecords& records, const std::array<QTextEdit*, caseTextFields.size()>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Both arrays share one order, so index i names the same case text in each; category 0
        // means no phrases.
        if (caseTextFields[i].phraseCategory != 0) installPhrasePicker(records, *texts[i], caseTextFields[i].phraseCategory);
    }
}

}  // namespace qarn
