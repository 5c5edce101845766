#pragma once

#include "patients/PatientRow.h"

#include <QString>
#include <optional>
#include <vector>

namespace qarn {

// Which search the menu's check marks choose.
enum class PatientSearchMode { Exact, NameOrPhone, RecordNumber };

// Searches at most this many GBK bytes long are telephone numbers; longer ones are case-record numbers.
inline constexpr int longestPhoneSearchBytes = 14;
inline constexpr int patientPageSize = 20;

// Reads the next page of patients from program().patientListNext on, advancing it; the shared
// cursor is re-opened on the patient table and left where a record-by-record walk would leave it.
// Nullopt when the patient table cannot be selected.
std::optional<std::vector<PatientRow>> readNextPatientPage();

// The rows a search shows, in record order: every match of a fuzzy search, or the first patient
// an exact search finds (none when it finds nothing). Nullopt when the patient table cannot be selected.
std::optional<std::vector<PatientRow>> searchPatients(const QString& text, PatientSearchMode mode);

// The fields of "复制全部个人信息".
struct PatientDetails {
    QString name;
    int gender = 0;
    int age = 0;
    QString nation;
    int maritalStatus = 0;
    QString phone;
    QString idCardNo;
    QString address;
    QString occupation;
};

// The first patient with this case-record number; nullopt when there is none.
std::optional<PatientDetails> findPatientDetails(const QString& medicalRecordId);

// The text placed on the clipboard by "复制全部个人信息".
QString personalInfoText(const PatientDetails& details);

}  // namespace qarn
