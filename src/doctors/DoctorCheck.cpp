#include "doctors/DoctorOpeners.h"

#include "records/ClinicRecords.h"
#include "ui/Messages.h"

namespace qarn {

void checkDoctorsAtStartup(ClinicRecords& records) {
    records.selectTable(DoctorsTable);
    if (records.cursor.count() == 0) {
        showInformation(QStringLiteral("系统检查到您上未添加医师，您必须添加1位医师以上才可正常使用本系统。"),
                        QStringLiteral("提示"));
        openDoctorWindow(records);
    }
    // The start-of-day backup steps (backup-folder size warning, backup at the first start of a
    // day) follow here in the same timer tick once the backup feature provides them.
}

}  // namespace qarn
