#pragma once

#include "ui/CaseFormControls.h"

#include <QString>

#include <QDialog>

namespace qarn {

struct ClinicRecords;

// A further case for a patient, saved without a transaction.
class AddCaseWindow : public QDialog {
    Q_OBJECT
public:
    // Prepares the form, finds the patient with that case-record number (the program ends when
    // it is gone) and offers the patient's last added case.
    AddCaseWindow(ClinicRecords& records, const QString& medicalRecordId, QWidget* parent = nullptr);
    // False when preparing found no patient or no doctors table (the program then ends).
    bool isReady() const { return ready_; }
    // Asks whether to start from the patient's last added case, and fills the form on Yes.
    void offerLastCase();

private:
    enum class Command { Add, SaveAndPrintReport, SaveAndPrintDisposal };
    bool findPatientAndTitle();
    void save(Command command);

    ClinicRecords& records_;
    const QString medicalRecordId_;
    CaseControls case_;
    CaseButtons buttons_;
    int patientAge_ = 0;  // read once when the window opens
    bool ready_ = false;
};

}  // namespace qarn
