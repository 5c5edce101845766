#include "ui/OpenDatabase.h"

#include "datastore/Schema.h"
#include "platform/ProgramEnd.h"
#include "ui/Messages.h"
#include "ui/ProgramValues.h"

namespace qarn {

bool openDatabase() {
    const QString fileName = program().dataDirectory + QStringLiteral("qarn_Case_data.db");
    if (openDatabaseFile(program().database, fileName)) return true;
    showError(QStringLiteral("SQLITE数据库打开/新建失败。"), QStringLiteral("错误"));
    endProgram(1);
    return false;
}

bool createMissingTables() {
    const QString failure = createMissingTables(program().database);
    if (failure.isEmpty()) return true;
    showMessage({failure, QStringLiteral("信息："), MessageIcon::Error, MessageButtons::Ok, true});
    endProgram(1);
    return false;
}

}  // namespace qarn
