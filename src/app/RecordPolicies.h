#pragma once

class QObject;

namespace qarn {

struct ClinicRecords;

// The after-save backup on every confirmed save of a patient or case (RecordEvents::saveCompleted).
void runBackupAfterSaves(ClinicRecords& records);

// Looks for changes that another program made in the same records whenever the program becomes
// active and every few seconds while `owner` lives; the store announces them on RecordEvents.
void watchForOutsideChanges(ClinicRecords& records, QObject* owner);

// Tells the user once how a save of unknown outcome ended, when the server could be asked again.
void tellSettledSaves(ClinicRecords& records, QObject* owner);

// Once, when the program is idle after start-up: the doctor check, then the start-of-day steps of
// the automatic backup (size warning, backup at the first start of a day).
void runStartupChecks(ClinicRecords& records);

}  // namespace qarn
