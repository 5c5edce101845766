#include "app/StorageCommands.h"

#include "app/ProgramValues.h"
#include "backup/BackupRun.h"
#include "server/LocalCopy.h"
#include "server/StorageSettings.h"
#include "storage/StorageOpeners.h"
#include "ui/Messages.h"

#include <QDialog>

namespace qarn {

void openStorageSettings(ProgramValues& values) {
    const QString localFile = values.dataDirectory + QStringLiteral("qarn_Case_data.db");
    const LocalRecordsCopier copier = [localFile](PgConnection& server) {
        return copyLocalFileToServer(localFile, server);
    };
    const StorageSettings inUse = readStorageSettings(values.settings());
    if (openStorageSettingsWindow(values.settings(), copier, values.serverPassword) != QDialog::Accepted) return;
    if (readStorageSettings(values.settings()) == inUse) return;
    // The records in use stay where they are until the program starts again. It starts again now,
    // so that nothing more is written to the store the user has just left.
    showInformation(QStringLiteral("数据存储位置已更改，程序将重新启动。"), QStringLiteral("提示"));
    restartProgram();
}

}  // namespace qarn
