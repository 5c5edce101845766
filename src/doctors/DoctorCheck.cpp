#include "doctors/DoctorOpeners.h"

#include "backup/BackupOpeners.h"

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
    // In the same timer tick, so the start backup is made before the user can work.
    runStartOfDayBackupSteps(records);
}

}  // namespace qarn
