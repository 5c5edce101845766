#pragma once

#include <QString>

namespace qarn {

struct ClinicRecords;

// Opens the program's store (the SQLite file DataDirectory + "qarn_Case_data.db", made when absent).
// On failure shows its error and ends the program; returns false only when the end did not
// happen at once (under a test), so the caller returns.
bool openDatabase(ClinicRecords& records);

// Creates the program's missing tables; on failure shows the table's message and ends the program.
bool createMissingTables(ClinicRecords& records);

}  // namespace qarn
