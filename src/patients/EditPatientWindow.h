#pragma once

#include "ui/CaseFormControls.h"

#include <QString>

#include <QDialog>

class QPushButton;

namespace qarn {

struct ClinicRecords;

// Changes the personal data of a patient; the case-record number stays, so the patient's cases
// stay attached.
class EditPatientWindow : public QDialog {
    Q_OBJECT
public:
    // Fills the form from the patient with that case-record number; the program ends when the
    // patient is gone.
    EditPatientWindow(ClinicRecords& records, const QString& medicalRecordId, QWidget* parent = nullptr);
    bool isReady() const { return ready_; }

private:
    void save();

    ClinicRecords& records_;
    const QString medicalRecordId_;
    PatientControls patient_;
    QPushButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool ready_ = false;
};

}  // namespace qarn
