#include "app/RecordPolicies.h"

#include "backup/BackupOpeners.h"
#include "doctors/DoctorOpeners.h"
#include "records/ClinicRecords.h"
#include "records/StoreFailureText.h"
#include "ui/Messages.h"

#include <QGuiApplication>
#include <QTimer>

namespace qarn {
namespace {
// Light enough to cost nothing while idle (one PRAGMA), soon enough for a second program's change.
constexpr int outsideChangeCheckMilliseconds = 3000;
}  // namespace

void runBackupAfterSaves(ClinicRecords& records) {
    ClinicRecords* shared = &records;
    QObject::connect(&records.events, &RecordEvents::saveCompleted, &records.events,
                     [shared] { runAfterSaveBackup(*shared); });
}

void watchForOutsideChanges(ClinicRecords& records, QObject* owner) {
    ClinicRecords* shared = &records;
    const auto check = [shared] {
        if (shared->store().isOpen()) shared->store().checkForOutsideChanges();
    };
    auto* timer = new QTimer(owner);
    timer->setInterval(outsideChangeCheckMilliseconds);
    QObject::connect(timer, &QTimer::timeout, owner, check);
    timer->start();
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, owner, [check](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) check();
    });
}

void tellSettledSaves(ClinicRecords& records, QObject* owner) {
    // Queued: the store learns it in the middle of its own work; the box waits until that is done.
    QObject::connect(
        &records.events, &RecordEvents::unknownSaveSettled, owner,
        [](bool stored) {
            if (stored) {
                showInformation(settledSaveText(true), QStringLiteral("提示"));
            } else {
                showError(settledSaveText(false));
            }
        },
        Qt::QueuedConnection);
}

void runStartupChecks(ClinicRecords& records) {
    checkDoctorsAtStartup(records);
    // In the same timer tick, so the start backup is made before the user can work.
    runStartOfDayBackupSteps(records);
}

}  // namespace qarn
