#pragma once

#include <QDialog>

class QComboBox;
class QTableView;
class QTextEdit;

namespace qarn {

struct ClinicRecords;
class PhraseListModel;

// 快捷短语设置: adds, lists, deletes and clears the quick phrases of one category at a time.
// The list follows every change of the phrases.
class PhraseSettingsWindow : public QDialog {
    Q_OBJECT

public:
    explicit PhraseSettingsWindow(ClinicRecords& records, QWidget* parent = nullptr);

    void chooseCategory();
    void addPhrase();
    void deletePhrase();
    void clearAllPhrases();

private:
    void buildControls();
    void rebuildList();
    int category() const;
    int selectedRow() const;

    ClinicRecords& records_;
    QComboBox* categoryBox_ = nullptr;
    QComboBox* bodyPartBox_ = nullptr;
    QTextEdit* phraseBox_ = nullptr;
    QTableView* list_ = nullptr;
    PhraseListModel* rows_ = nullptr;
};

}  // namespace qarn
