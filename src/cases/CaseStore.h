#pragma once

#include <QString>
#include <array>

namespace qarn {

// Column ordinals of `cases`.
namespace casecolumn {
constexpr int treatmentId = 1;
constexpr int firstText = 2;  // chief_complaint; the nine case texts follow in order
constexpr int doctor = 11;
constexpr int visitDate = 12;
constexpr int medicalRecordId = 13;
constexpr int age = 14;
}  // namespace casecolumn

// The nine case texts in column order: chief complaint, present illness, physical
// examination, past history, diagnosis, treatment principle, prescription, doctor's note, remarks.
using CaseTexts = std::array<QString, 9>;

// One case as the case windows write it.
struct CaseFields {
    QString treatmentId;
    CaseTexts texts;
    QString doctor;
    QString visitDate;  // stored form, 2024-03-05 09:07:00
    QString medicalRecordId;
    int age = 0;
};

// Index of the diagnosis and the chief complaint in CaseTexts.
constexpr std::size_t chiefComplaintText = 0;
constexpr std::size_t diagnosisText = 4;

// True when none of the nine case texts holds anything.
bool allCaseTextsEmpty(const CaseTexts& texts);

// Re-opens the shared cursor on `cases` and adds the case; true when the row was written.
bool addCaseRecord(const CaseFields& fields);

// The case of a patient that was added last (highest record number), whatever its visit
// date; false when the patient has no case. Leaves the shared cursor on `cases`.
bool findLastAddedCase(const QString& medicalRecordId, CaseFields& found);

}  // namespace qarn
