#pragma once

namespace qarn {

// At the program's end, with the database closed: archives the data folder when the backup at the
// first exit of a day is due and records today's day stamp; a failed archive ends the program.
void runExitBackupIfDue();

}  // namespace qarn
