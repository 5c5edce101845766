#pragma once

namespace qarn {

// Opens (creating when absent) DataDirectory + "qarn_Case_data.db" on the program's database.
// On failure shows its error and ends the program; returns false only when the end did not
// happen at once (under a test), so the caller returns.
bool openDatabase();

// Creates the program's missing tables; on failure shows the table's message and ends the program.
bool createMissingTables();

}  // namespace qarn
