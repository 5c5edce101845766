#pragma once

#include "patients/NewCaseForm.h"

#include <QDialog>

class QPushButton;

namespace qarn {

// Changes the personal data of the patient in currentMedicalRecordId; the case-record
// number stays, so the patient's cases stay attached.
class EditPatientWindow : public QDialog {
    Q_OBJECT
public:
    // Fills the form from the patient; the program ends when the patient is gone.
    explicit EditPatientWindow(QWidget* parent = nullptr);
    bool isReady() const { return ready_; }

private:
    void save();

    PatientControls patient_;
    QPushButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool ready_ = false;
};

}  // namespace qarn
