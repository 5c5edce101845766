#pragma once

#include "archive/ArchiveTypes.h"

#include <QString>
#include <optional>

namespace qarn {

struct ClinicRecords;

enum class BackupStart { Automatic, Manual };

// Writes the data folder into <备份目录>/qarn病例管理数据<now>.zip. On failure shows the backup
// failure box; an automatic backup then ends the program, so that the failure is noticed, while a
// backup someone just asked for leaves the program running. Returns whether the archive was made.
bool makeBackupArchive(ClinicRecords& records, BackupStart start);

// The size warning for a backup folder of that many bytes (none when unknown): a box, the folder
// opened, then a wait with the interface running. Returns whether it warned.
bool warnAboutBackupSize(const QString& backupFolder, std::optional<qint64> bytes, int waitMilliseconds = 10000);

// Replaces the data folder with the archive's contents; the database must be closed. An archive
// whose database brings anything beyond the program's tables and indexes is refused. The reason of
// a failure goes to the log; the caller tells the user.
bool restoreDataFolder(ClinicRecords& records, const QString& archivePath);

// Re-opens the database after a backup; a failure shows its message and ends the program.
bool reopenDatabase(ClinicRecords& records);

// Starts the program again after about a second and ends this process at once with code 0 and
// no exit processing. Nothing happens when the program's own file cannot be found.
void restartProgram();

// A progress window that shows when the work passes half a second and keeps the interface running.
class ProgressWindow {
public:
    explicit ProgressWindow(const QString& label);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    archive::ProgressFunction callback();

private:
    struct Dialog;
    Dialog* dialog_;
};

}  // namespace qarn
