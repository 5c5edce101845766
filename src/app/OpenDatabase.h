#pragma once

#include <QString>

namespace qarn {

struct ClinicRecords;

// DataDirectory + "qarn_Case_data.db".
QString databaseFileName(const ClinicRecords& records);

// Opens (creating when absent) DataDirectory + "qarn_Case_data.db" on the program's database.
// On failure shows its error and ends the program; returns false only when the end did not
// happen at once (under a test), so the caller returns.
bool openDatabase(ClinicRecords& records);

// Creates the program's missing tables; on failure shows the table's message and ends the program.
bool createMissingTables(ClinicRecords& records);

}  // namespace qarn
