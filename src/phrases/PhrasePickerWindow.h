#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

class QListView;
class QPushButton;
class QStringListModel;
class QTextEdit;
class QTreeWidget;

namespace qarn {

struct ClinicRecords;

// 快捷短语: picks stored phrases for one text field. For a case text the doctor chooses a body
// part and gathers phrases into an assembly box that can still be edited; 确定添加 hands the box
// back. For the home address a double click hands the address back at once.
class PhrasePickerWindow : public QDialog {
    Q_OBJECT

public:
    PhrasePickerWindow(ClinicRecords& records, int phraseCategory, QWidget* parent = nullptr);

    // The text to append to the field; nothing when the picker closed without a choice.
    const std::optional<QString>& pickedText() const { return picked_; }
    // True when the window closed itself while it was being prepared (an unknown category).
    bool closedWhileOpening() const { return closedWhileOpening_; }

    // The body part chosen in the tree (0..6), -1 for none.
    void showBodyPart(int location);
    // A double click or Enter on the list's selected entry.
    void choosePhrase();
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // The phrases of one body part (-1: the addresses).
    QStringList readPhrases(int location);

    ClinicRecords& records_;
    const int category_;
    const bool addressMode_;
    std::optional<QString> picked_;
    bool closedWhileOpening_ = false;
    QTreeWidget* bodyParts_ = nullptr;
    QListView* list_ = nullptr;
    QStringListModel* phrases_ = nullptr;
    QTextEdit* assembly_ = nullptr;
    QPushButton* confirmButton_ = nullptr;
};

}  // namespace qarn
