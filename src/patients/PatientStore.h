#pragma once

#include "cases/CaseStore.h"

#include <QDateTime>
#include <QString>
#include <optional>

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

// A patient's personal data as the patient windows show and write it.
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

// year-month-day-hour-minute-second of `now` without leading zeros, joined by "-", followed
// directly by a random number from 100 to 999999.
QString makeMedicalRecordId(const QDateTime& now);
// The same from the program's clock, made again while a patient already holds the number.
QString makeUnusedMedicalRecordId();

// The integer at the start of a text, the way a C library reads one ("19x0" gives 19); 0 when none.
int leadingInteger(const QString& text);
// The form's rule: for a text shorter than 20 characters, current year minus the four
// characters from position 7; the age when it lies in -1..150 (-1 clears the age box).
std::optional<int> ageFromIdCardText(const QString& idCardNo, int currentYear);
// The opening check of a returning patient: for a number of at least 18 characters the age
// that its birth year gives (range not checked); nothing for a shorter number.
std::optional<int> idCardAgeOfRegisteredPatient(const QString& idCardNo, int currentYear);

// The stored visit time of a date box text (2024年3月5日) and the hour and minute texts;
// a text that is no date-time stores the current minute.
QString composeVisitTime(const QString& dateText, const QString& hourText, const QString& minuteText);
// The visit time as a date-time, with the same fall-back.
QDateTime composeVisitDateTime(const QString& dateText, const QString& hourText, const QString& minuteText);

// Re-opens the shared cursor on `patient_info` and finds the patient with that number.
bool findPatientByRecordId(const QString& medicalRecordId);
// The personal data of the shared cursor's current patient record.
PatientFields readCurrentPatient();

// Re-opens the cursor on `patient_info` and finds the first patient with the same name and
// telephone number, or the same name and ID-card number; its number lands in recordId.
bool findExistingPatient(const QString& name, const QString& phone, const QString& idCardNo, QString& recordId);

// Which step of a save failed, and whether the rollback after it failed too.
enum class SaveFailure { None, Begin, PatientWrite, CaseWrite, Commit };
struct SaveResult {
    SaveFailure failure = SaveFailure::None;
    bool rollbackFailed = false;
    bool ok() const { return failure == SaveFailure::None; }
};

// Adds a case to an existing patient, in a transaction of its own when asked.
SaveResult addCaseToExistingPatient(const CaseFields& fields, bool inTransaction);
// Adds the patient and the first case in one transaction; any failure rolls both back.
SaveResult addPatientWithFirstCase(const PatientFields& patient, const CaseFields& firstCase);

// Writes the nine personal columns of the patient with that number (the number and the
// first diagnosis stay). NotFound when no such patient exists.
enum class PatientUpdate { Done, NotFound, Failed };
PatientUpdate updatePatientData(const QString& medicalRecordId, const PatientFields& fields);

// Writes a corrected age to the shared cursor's current patient record.
bool writeAgeOfCurrentPatient(int age);

// Deletes the patient and every case with the patient's number in one transaction; on any
// failure everything is rolled back and kept.
enum class DeletionFailure { None, Patient, Cases, Commit };
DeletionFailure deletePatientWithCases(const QString& medicalRecordId);

}  // namespace qarn
