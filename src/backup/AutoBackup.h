#pragma once

namespace qarn {

// After a patient or case was saved: archives the data folder when the backup switch is on
// and the moment is "every save"; a failed backup ends the program.
void runAfterSaveBackup();

}  // namespace qarn
