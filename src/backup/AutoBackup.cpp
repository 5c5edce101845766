/*
 * Decides at three moments whether an automatic backup is made: at exit ("0"), at the start of the
 * day ("1") and after a save ("2"). The switch and the chosen moment come from the settings, so at
 * most one of the three applies at a time. The exit and start backups share one day stamp, written
 * after success, which limits them to one a day.
 */
#include "archive/BackupFiles.h"
#include "backup/BackupOpeners.h"
#include "backup/BackupRun.h"
#include "records/ClinicSettings.h"
#include "platform/Clock.h"
#include "records/ClinicRecords.h"

namespace qarn {
namespace {

bool automaticBackupAt(const Settings& settings, const char* moment) {
    // Any other text, or a missing value, counts as off.
    return settings.read(settingkeys::databaseSection, settingkeys::backupSwitch) == QStringLiteral("真") &&
           settings.read(settingkeys::databaseSection, settingkeys::backupMoment) == QLatin1String(moment);
}

// Whether the once-a-day backup at this moment is still to be made today.
bool dailyBackupDue(const Settings& settings, const char* moment) {
    const QString today = archive::dayStamp(currentDateTime().date());
    return settings.read(settingkeys::databaseSection, settingkeys::todaysBackup) != today &&
           automaticBackupAt(settings, moment);
}

void recordTodaysBackup(Settings& settings) {
    settings.write(settingkeys::databaseSection, settingkeys::todaysBackup,
                   archive::dayStamp(currentDateTime().date()));
}

}  // namespace

void runAfterSaveBackup(ClinicRecords& records) {
    // The archive reads the committed file inside a read transaction of its own, so the database
    // stays open.
    if (automaticBackupAt(records.settings(), "2")) makeBackupArchive(records, BackupStart::Automatic);
}

void runExitBackupIfDue(ClinicRecords& records) {
    Settings settings = records.settings();
    if (!dailyBackupDue(settings, "0")) return;
    // Returning before the stamp is written leaves the backup due, so a later call today tries
    // again.
    if (!makeBackupArchive(records, BackupStart::Automatic)) return;
    recordTodaysBackup(settings);
}

void runStartOfDayBackupSteps(ClinicRecords& records) {
    Settings settings = records.settings();
    const QString folder = settings.read(settingkeys::databaseSection, settingkeys::backupFolder);
    // Comes before the due check, so the size is looked at even if no backup is made now.
    if (!folder.isEmpty()) warnAboutBackupSize(folder, archive::folderSize(folder));
    if (!dailyBackupDue(settings, "1")) return;
    if (!makeBackupArchive(records, BackupStart::Automatic)) return;
    recordTodaysBackup(settings);
}

}  // namespace qarn
