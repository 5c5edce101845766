#pragma once

namespace qarn {

struct ClinicRecords;

// Opens BackupWindow modally; returns its result.
int openBackupWindow(ClinicRecords& records);

// After a patient or case was saved: archives the data folder when the backup switch is on
// and the moment is "every save"; a failed backup ends the program.
void runAfterSaveBackup(ClinicRecords& records);

// At the program's end, with the database closed: archives the data folder when the backup at the
// first exit of a day is due and records today's day stamp; a failed archive ends the program.
void runExitBackupIfDue(ClinicRecords& records);

// Once per start, after the doctor check: the backup-folder size warning, then the backup at the
// first start of a day; a failed archive ends the program.
void runStartOfDayBackupSteps(ClinicRecords& records);

// For start-up, before the database is opened: completes or undoes a restore that a crash cut short.
void recoverInterruptedRestore(ClinicRecords& records);

// For start-up: removes from the backup folder the temporary archives of backups that were killed.
void removeAbandonedBackupFiles(ClinicRecords& records);

}  // namespace qarn
