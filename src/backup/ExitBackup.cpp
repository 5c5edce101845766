#include "backup/ExitBackup.h"

namespace qarn {

// Archiving arrives with the backup feature; the exit paths already call this at the right moments.
void runExitBackupIfDue() {}

}  // namespace qarn
