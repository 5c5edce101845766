#include "backup/AutoBackup.h"

namespace qarn {

// Archiving arrives with the backup feature; the save windows already call this at the right moment.
void runAfterSaveBackup() {}

}  // namespace qarn
