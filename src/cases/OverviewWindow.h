#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTextEdit;

namespace qarn {

struct ClinicRecords;

// The clinic's registered data and the size of the stored records, as one read-only text.
class OverviewWindow : public QDialog {
    Q_OBJECT

public:
    explicit OverviewWindow(ClinicRecords& records, QWidget* parent = nullptr);

    // True when the window closed itself while it was being prepared (no patient stored yet).
    bool closedWhileOpening() const { return closedWhileOpening_; }
    // The text on show, with the program's "\r\n" line breaks.
    QString contentText() const { return contentText_; }

private:
    QTextEdit* content_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QString contentText_;
    bool closedWhileOpening_ = false;
};

}  // namespace qarn
