#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QPushButton;
class QTextEdit;

namespace qarn {

struct ClinicRecords;

// One case of the advanced query with its patient's personal data, as one read-only text to read or copy.
class CaseInfoWindow : public QDialog {
    Q_OBJECT

public:
    CaseInfoWindow(ClinicRecords& records, const QString& medicalRecordId, std::int64_t caseKey,
                   QWidget* parent = nullptr);

    // True when the window closed itself while it was being prepared (its patient is gone).
    bool closedWhileOpening() const { return closedWhileOpening_; }
    // The text on show, with the program's "\r\n" line breaks.
    QString contentText() const { return contentText_; }

private:
    void copyContent();

    QTextEdit* content_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QString contentText_;
    bool closedWhileOpening_ = false;
};

}  // namespace qarn
