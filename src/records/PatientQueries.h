#pragma once

#include "records/Patient.h"
#include "records/PatientRow.h"

#include <QString>
#include <memory>
#include <optional>

namespace qarn {

class Database;
class TableCursor;
class TextSearchIndex;

// Which search the menu's check marks choose.
enum class PatientSearchMode { Exact, NameOrPhone, RecordNumber };

// Searches at most this many GBK bytes long are telephone numbers; longer ones are case-record numbers.
inline constexpr int longestPhoneSearchBytes = 14;
inline constexpr int patientPageSize = 20;

// Reads the next page of patients from record number `next` on, advancing it; the shared cursor
// is re-opened on the patient table and left where a record-by-record walk would leave it. The
// first page, while no snapshot of the table is kept, is read without one and leaves the cursor
// closed. Nullopt when the patient table cannot be selected.
std::optional<PatientListRows> readNextPatientPage(TableCursor& cursor, Database& database, int& next);

// The rows a search shows, in record order: every match of a fuzzy search (texts to be read as
// shown), or the first patient an exact search finds (none when it finds nothing). Nullopt when the
// patient table cannot be selected or read. A fuzzy search makes the index in `searchIndex` when
// there is none yet.
std::optional<PatientListRows> searchPatients(TableCursor& cursor, Database& database,
                                              std::unique_ptr<TextSearchIndex>& searchIndex, const QString& text,
                                              PatientSearchMode mode);

// Reads listed patients by rowid with the patient table's columns.
PatientRowReader patientRowReader(TableCursor& cursor, Database& database);

// Builds the fuzzy searches' index in memory for about that long; true when nothing is left to do
// (built, or the table cannot be read, which the next search reports in its own way).
bool buildPatientSearchIndexStep(Database& database, std::unique_ptr<TextSearchIndex>& searchIndex,
                                 int milliseconds);

// The text placed on the clipboard by "复制全部个人信息".
QString personalInfoText(const Patient& patient);

}  // namespace qarn
