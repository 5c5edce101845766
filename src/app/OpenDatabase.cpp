#include "app/OpenDatabase.h"

#include "datastore/Schema.h"
#include "platform/ProgramEnd.h"
#include "ui/Messages.h"
#include "records/ClinicRecords.h"

namespace qarn {

QString databaseFileName(const ClinicRecords& records) {
    return records.dataDirectory + QStringLiteral("qarn_Case_data.db");
}

bool openDatabase(ClinicRecords& records) {
    const QString fileName = databaseFileName(records);
    if (openDatabaseFile(records.database, fileName)) return true;
    showError(QStringLiteral("SQLITE数据库打开/新建失败。"), QStringLiteral("错误"));
    endProgram(1);
    return false;
}

bool createMissingTables(ClinicRecords& records) {
    const QString failure = createMissingTables(records.database);
    if (failure.isEmpty()) return true;
    showMessage({failure, QStringLiteral("信息："), MessageIcon::Error, MessageButtons::Ok, true});
    endProgram(1);
    return false;
}

}  // namespace qarn
