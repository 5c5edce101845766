#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace qarn {

// All stored data of the patient named by currentMedicalRecordId as one read-through text, by
// visit: copy, edit, delete a case, make it a template, print it.
class CaseViewWindow : public QDialog {
public:
    explicit CaseViewWindow(QWidget* parent = nullptr);

    // True when the window closed itself while it was being prepared (its patient is gone).
    bool closedWhileOpening() const { return closedWhileOpening_; }
    // The text on show, with the program's "\r\n" line breaks.
    QString contentText() const { return contentText_; }

private:
    void fillDateList();
    void showContent();
    void showSingleVisit(int item);
    void showAllVisits();
    void setContent(const QString& text);
    void copyContent();
    void deleteCase();
    void editCase();
    void addAsTemplate();
    void closeViewer();

    QComboBox* dateList_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* templateButton_ = nullptr;
    QTextEdit* content_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QLineEdit* printDate_ = nullptr;
    QString contentText_;
    bool opening_ = true;
    bool closedWhileOpening_ = false;
};

// Opens the case viewer modally for the patient named by currentMedicalRecordId.
void openCaseViewWindow();

}  // namespace qarn
