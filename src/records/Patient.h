#pragma once

#include <QString>

namespace qarn {

// Column ordinals of `patient_info`.
namespace patientcolumn {
constexpr int name = 1;
constexpr int gender = 2;
constexpr int age = 3;
constexpr int nation = 4;
constexpr int maritalStatus = 5;
constexpr int phone = 6;
constexpr int idCardNo = 7;
constexpr int address = 8;
constexpr int occupation = 9;
constexpr int medicalRecordId = 10;
constexpr int fullSection = 11;
}  // namespace patientcolumn

// A row of `patient_info`: the personal data as the patient windows show and write it, and as
// the case texts, the clipboard and the printouts present it.
struct Patient {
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
    QString fullSection;  // the first diagnosis
};

}  // namespace qarn
