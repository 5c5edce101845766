#pragma once

#include "patients/PatientFields.h"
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
std::optional<PatientListRows> readNextPatientPage();

// The rows a search shows, in record order: every match of a fuzzy search (texts to be read as
// shown), or the first patient an exact search finds (none when it finds nothing). Nullopt when the
// patient table cannot be selected or read.
std::optional<PatientListRows> searchPatients(const QString& text, PatientSearchMode mode);

// Reads listed patients by rowid with the patient table's columns as the cursor, open on it, has them.
PatientRowReader patientRowReader();

// Builds the fuzzy searches' index in memory for about that long; true when nothing is left to do
// (built, or the table cannot be read, which the next search reports in its own way).
bool buildPatientSearchIndexStep(int milliseconds);
// Frees the index while no fuzzy search is chosen.
void forgetPatientSearchIndex();

// The text placed on the clipboard by "复制全部个人信息".
QString personalInfoText(const PatientFields& patient);

}  // namespace qarn
