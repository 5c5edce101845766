#pragma once

#include "ui/ChangeFollower.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace qarn {

struct ClinicRecords;

// All stored data of one patient as one read-through text, by
// visit: copy, edit, delete a case, make it a template, print it.
class CaseViewWindow : public QDialog {
    Q_OBJECT

public:
    CaseViewWindow(ClinicRecords& records, const QString& medicalRecordId, QWidget* parent = nullptr);

    // True when the window closed itself while it was being prepared (its patient is gone).
    bool closedWhileOpening() const { return closedWhileOpening_; }
    // The text on show, with the program's "\r\n" line breaks.
    QString contentText() const { return contentText_; }
    // The stable ids of the cases of the date list's items; element 0 stands for
    // "全部病例记录" and names no case.
    const QList<qint64>& visitKeys() const { return visitKeys_; }
    // The case last shown on its own (0 before any).
    qint64 selectedCaseKey() const { return selectedCaseKey_; }

private:
    // False, with the user told, when the server cannot be reached; the list then stays.
    bool fillDateList();
    void showContent();
    void showSingleVisit(int item);
    void showAllVisits();
    void setContent(const QString& text);
    void copyContent();
    void deleteCase();
    void editCase();
    void addAsTemplate();
    void closeViewer();

    ClinicRecords& records_;
    const QString medicalRecordId_;
    QList<qint64> visitKeys_{0};
    qint64 selectedCaseKey_ = 0;
    ChangeFollower follower_;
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

}  // namespace qarn
