#pragma once

#include "patients/NewCaseForm.h"

#include <QDialog>

class QPushButton;

namespace qarn {

// A further case for the patient in currentMedicalRecordId, saved without a transaction.
class AddCaseWindow : public QDialog {
    Q_OBJECT
public:
    // Prepares the form, finds the patient (the program ends when it is gone) and offers
    // the patient's last added case.
    explicit AddCaseWindow(QWidget* parent = nullptr);
    // False when preparing found no patient or no doctors table (the program then ends).
    bool isReady() const { return ready_; }

private:
    enum class Command { Add, SaveAndPrintReport, SaveAndPrintDisposal };
    bool findPatientAndTitle();
    void offerLastCase();
    void save(Command command);

    CaseControls case_;
    QPushButton* addButton_ = nullptr;
    QPushButton* printReportButton_ = nullptr;
    QPushButton* printDisposalButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    int patientAge_ = 0;  // read once when the window opens
    bool ready_ = false;
};

// Opens AddCaseWindow for the patient with that case-record number, after checking the
// registered age against the ID-card number (which may stop the opening).
void openAddCaseWindowFor(const QString& medicalRecordId);

}  // namespace qarn
