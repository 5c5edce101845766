#pragma once

#include <QString>

namespace qarn {

// A patient's personal data as the patient windows show and write it, and as the case texts,
// the clipboard and the printouts present it.
struct PatientFields {
    QString name;
    int gender = 0;
    int age = 0;
    QString nation;
    int maritalStatus = 0;
    QString phone;
    QString idCardNo;
    QString address;
    QString occupation;
    QString medicalRecordId;
    QString fullSection;
};

}  // namespace qarn
