#pragma once

#include "patients/NewCaseForm.h"
#include "patients/NewCaseSave.h"
#include "printing/CasePrinting.h"

#include <QDialog>
#include <QTimer>

class QPushButton;
class QSplitter;

namespace qarn {

// A new patient's personal data and first case, saved in one transaction.
class NewCaseWindow : public QDialog {
    Q_OBJECT
public:
    explicit NewCaseWindow(QWidget* parent = nullptr);

    // True once the lists have been filled (300 ms after creation).
    bool isPrepared() const { return prepared_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepareLists();
    void save(NewCaseCommand command);
    NewCaseInput readForm() const;
    PrintedPatient printedPatient() const;
    EnteredCase enteredCase(const QDateTime& visitTime) const;

    PatientControls patient_;
    CaseControls case_;
    QSplitter* splitter_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* printReportButton_ = nullptr;
    QPushButton* printDisposalButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QTimer prepareTimer_;
    bool prepared_ = false;
    bool splitterWarned_ = false;
};

}  // namespace qarn
