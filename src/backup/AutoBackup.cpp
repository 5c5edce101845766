#include "backup/BackupOpeners.h"

namespace qarn {

// Archiving comes later, with the backup feature; the save windows already call this at the right moment.
void runAfterSaveBackup(ClinicRecords&) {}

}  // namespace qarn
