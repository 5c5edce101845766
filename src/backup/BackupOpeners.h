#pragma once

namespace qarn {

struct ClinicRecords;

// After a patient or case was saved: archives the data folder when the backup switch is on
// and the moment is "every save"; a failed backup ends the program.
void runAfterSaveBackup(ClinicRecords& records);

// At the program's end, with the database closed: archives the data folder when the backup at the
// first exit of a day is due and records today's day stamp; a failed archive ends the program.
void runExitBackupIfDue(ClinicRecords& records);

}  // namespace qarn
