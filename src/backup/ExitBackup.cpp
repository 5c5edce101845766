#include "backup/BackupOpeners.h"

namespace qarn {

// Archiving comes later, with the backup feature; the exit paths already call this at the right moments.
void runExitBackupIfDue(ClinicRecords&) {}

}  // namespace qarn
