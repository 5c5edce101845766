/*
 * Runs the two database steps, opening the file and creating its tables, each of which reports a
 * failure to the user and then ends the program.
 */
#include "app/OpenDatabase.h"

#include "platform/ProgramEnd.h"
#include "records/ClinicRecords.h"
#include "ui/Messages.h"

#include <QDebug>

namespace qarn {

bool openDatabase(ClinicRecords& records) {
    const StoreStatus opened = records.store().open();
    if (opened) return true;
    // The detailed error goes to the log only; the message box shows a fixed text.
    qWarning().noquote() << opened.error();
    showError(QStringLiteral("SQLITE数据库打开/新建失败。"), QStringLiteral("错误"));
    endProgram(1);
    return false;
}

bool createMissingTables(ClinicRecords& records) {
    const StoreStatus created = records.store().createMissingTables();
    if (created) return true;
    showMessage({created.error(), QStringLiteral("信息："), MessageIcon::Error, MessageButtons::Ok, true});
    endProgram(1);
    return false;
}

}  // namespace qarn
