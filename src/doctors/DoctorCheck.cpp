#include "doctors/DoctorOpeners.h"

#include "records/ClinicRecords.h"
#include "ui/Messages.h"
#include "ui/UnreachableServer.h"

namespace qarn {

void checkDoctorsAtStartup(ClinicRecords& records) {
    const StoreResult<int> doctors = records.store().doctorCount();
    // The server cannot be reached: the user is told that, not that no doctor was added.
    if (!doctors && toldServerUnreachable(doctors.failureKind())) return;
    if (doctors.valueOr(0) == 0) {
        showInformation(QStringLiteral("系统检查到您上未添加医师，您必须添加1位医师以上才可正常使用本系统。"),
                        QStringLiteral("提示"));
        openDoctorWindow(records);
    }
}

}  // namespace qarn
