#pragma once

#include <QString>

namespace qarn {

// One row of the patient list: display texts only; the case-record number is the patient's key.
struct PatientRow {
    QString name;
    QString gender;
    QString phone;
    QString medicalRecordId;
    QString firstDiagnosis;
};

// The list shows "女" for a stored 1 and "男" for anything else.
QString patientGenderText(int storedGender);

}  // namespace qarn
