#include "app/StorageCommands.h"

#include "app/ProgramValues.h"
#include "server/LocalCopy.h"
#include "storage/StorageOpeners.h"

namespace qarn {

void openStorageSettings(ProgramValues& values) {
    const QString localFile = values.dataDirectory + QStringLiteral("qarn_Case_data.db");
    const LocalRecordsCopier copier = [localFile](PgConnection& server) {
        return copyLocalFileToServer(localFile, server);
    };
    openStorageSettingsWindow(values.settings(), copier, values.serverPassword);
}

}  // namespace qarn
