#include "app/StorageCommands.h"

#include "app/ProgramValues.h"
#include "datastore/Schema.h"
#include "server/LocalCopy.h"
#include "storage/StorageOpeners.h"

namespace qarn {

void openStorageSettings(ProgramValues& values) {
    const QString localFile = values.dataDirectory + QStringLiteral("qarn_Case_data.db");
    const LocalRecordsCopier copier = [localFile](PgConnection& server) {
        // A connection of its own to the file, which the copy reads in one transaction.
        Database local;
        if (!openDatabaseFile(local, localFile)) {
            LocalCopyResult failed;
            failed.error = QStringLiteral("the local database %1 cannot be opened").arg(localFile);
            return failed;
        }
        return copyLocalRecordsToServer(local, server);
    };
    openStorageSettingsWindow(values.settings(), copier, values.serverPassword);
}

}  // namespace qarn
