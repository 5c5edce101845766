/*
 * Makes, restores and tidies up backups of the data folder, and ends or restarts the program where
 * it cannot go on. Archiving and restoring both branch on the store: one with its own archives
 * does the work itself, otherwise the ZIP functions work on the data folder. The ZIP routes report
 * their progress through a ProgressWindow. Nothing is remembered between calls, since the folders
 * are taken from the records and their settings each time. Failures go to the log, and most of
 * them are also shown in a message here.
 */
#include "backup/BackupRun.h"

#include "archive/BackupFiles.h"
#include "archive/DataArchive.h"
#include "archive/DataRestore.h"
#include "backup/BackupOpeners.h"
#include "records/ClinicSettings.h"
#include "platform/Clock.h"
#include "platform/ProgramEnd.h"
#include "platform/Shell.h"
#include "records/ClinicRecords.h"
#include "records/StoreArchives.h"
#include "text/DateTexts.h"
#include "ui/Messages.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>
#include <QUrl>

namespace qarn {

// The header only declares this type, so files that include it do not pull in QProgressDialog.
struct ProgressWindow::Dialog : QProgressDialog {
    using QProgressDialog::QProgressDialog;
};

// The scale runs to 1000 while callback() stops at 999, so the bar does not reach its end while
// work is still reporting.
ProgressWindow::ProgressWindow(const QString& label)
    : dialog_(new Dialog(label, QString(), 0, 1000)) {
    dialog_->setObjectName(QStringLiteral("BackupProgress"));
    dialog_->setWindowTitle(QStringLiteral("qarn病例管理系统"));
    // No cancel button: a backup or restore stopped half way would end the program anyway.
    dialog_->setCancelButton(nullptr);
    // The callback handles events in the middle of the work; once this window is shown, its
    // modality keeps clicks from reaching the other windows.
    dialog_->setWindowModality(Qt::ApplicationModal);
    // With closing and resetting switched off, the window stays until the ProgressWindow is
    // destroyed.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(500);
    dialog_->setMinimumWidth(600);
    // Setting the lowest value starts the clock that is measured against the minimum duration.
    dialog_->setValue(0);
}

// The dialog has no parent, so nothing else would delete it.
ProgressWindow::~ProgressWindow() { delete dialog_; }

// The returned function holds the bare dialog pointer and must not be called after this
// ProgressWindow is gone. It scales to 0 to 999 in 64-bit arithmetic: 50 of 200 gives 50 * 999 /
// 200 = 249. A total of zero gives 0, and a done beyond the total stays at 999.
archive::ProgressFunction ProgressWindow::callback() {
    Dialog* dialog = dialog_;
    return [dialog](archive::Step, qint64 done, qint64 total) {
        const int value = total > 0 ? static_cast<int>(qBound(qint64(0), done * 999 / total, qint64(999))) : 0;
        // setValue shows the window once the minimum duration has passed.
        dialog->setValue(value);
        QCoreApplication::processEvents();
        return true;
    };
}

// Each failure is put into result.error, so that the log line and the choice between the manual
// and the automatic message are written once, below the branches.
bool makeBackupArchive(ClinicRecords& records, BackupStart start) {
    const QString folder = records.settings().read(settingkeys::databaseSection, settingkeys::backupFolder);
    archive::ArchiveResult result;
    // An empty setting would otherwise name the file system's root.
    if (folder.isEmpty()) {
        result.error = archive::ArchiveError::BackupFolderMissing;
    } else if (StoreArchives* own = records.store().ownArchives()) {
        // The server's archive under the same name, with its own ending.
        QString path = archive::archiveFilePath(folder, dateTimeText(currentDateTime()));
        // The cut removes the dot as well, so fileSuffix() has to bring its own: a name ending in
        // ".zip" with the suffix ".abc" ends in ".abc".
        path = path.left(path.lastIndexOf(QLatin1Char('.'))) + own->fileSuffix();
        QString error;
        if (own->write(path, error)) return true;
        result.error = archive::ArchiveError::WriteFailed;
        result.detail = error;
    } else {
        const QString path = archive::archiveFilePath(folder, dateTimeText(currentDateTime()));
        ProgressWindow progress(QStringLiteral("正在备份数据，请稍候……"));
        archive::ArchiveOptions options;
        options.progress = progress.callback();
        result = archive::archiveDataFolder(QDir::cleanPath(records.dataDirectory), path, options);
    }
    if (result.ok()) return true;
    qWarning().noquote() << "backup failed:" << folder << archive::errorName(result.error) << result.detail;
    if (start == BackupStart::Manual) {
        // The person who pressed the button is there to choose another folder.
        showError(QStringLiteral("手动备份数据失败，请检查设置的自动备份目录是否存在，或重新设置备份目录。"),
                  QStringLiteral("错误"));
        return false;
    }
    showError(QStringLiteral("自动备份数据失败，请检查设置的自动备份目录是否存在，或重新设置备份目录。"),
              QStringLiteral("错误"));
    endProgram(0);
    return false;
}

// An unknown size counts as no reason to warn.
bool warnAboutBackupSize(const QString& backupFolder, std::optional<qint64> bytes, int waitMilliseconds) {
    if (!bytes || !archive::backupFolderTooLarge(*bytes)) return false;
    showInformation(
        QStringLiteral("备份数据已经超10GB，为了保证数据安全，程序不会自动清理，请手动清理不需要的备份。"),
        QStringLiteral("提示"));
    shellOpenUrl(QUrl::fromLocalFile(backupFolder));
    // A local event loop instead of a sleep keeps the windows painting during the wait; the caller
    // goes on only when the timer has quit it.
    QEventLoop wait;
    QTimer::singleShot(waitMilliseconds, &wait, &QEventLoop::quit);
    wait.exec();
    return true;
}

bool restoreDataFolder(ClinicRecords& records, const QString& archivePath) {
    if (StoreArchives* own = records.store().ownArchives()) {
        QString error;
        bool restored = false;
        {
            ProgressWindow progress(QStringLiteral("正在还原数据，请稍候……"));
            restored = own->restore(archivePath, error);
        }
        if (!restored) qWarning().noquote() << "restore refused:" << archivePath << error;
        return restored;
    }
    archive::RestoreResult result;
    {
        // The block closes the progress window before the result is handled, so it is gone when
        // the caller shows its own message.
        ProgressWindow progress(QStringLiteral("正在还原数据，请稍候……"));
        archive::RestoreOptions options;
        options.progress = progress.callback();
        // The lambda refers to records, which outlives the restoreArchive call that uses it.
        options.databaseRefusal = [&records](const QString& path) { return records.store().refusalOfOutsideFile(path); };
        result = archive::restoreArchive(archivePath, QDir::cleanPath(records.dataDirectory), options);
    }
    if (!result.ok())
        qWarning().noquote() << "restore refused:" << archivePath << archive::errorName(result.error) << result.detail;
    return result.ok();
}

bool reopenDatabase(ClinicRecords& records) {
    // The same store and message as the start-up's opening.
    const StoreStatus opened = records.store().open();
    if (opened) return true;
    qWarning().noquote() << opened.error();
    showError(QStringLiteral("SQLITE数据库打开/新建失败。"), QStringLiteral("错误"));
    // Code 1 here, whereas a failed automatic backup ends with code 0.
    endProgram(1);
    return false;
}

// The new copy is started through a shell that first waits. On Windows the wait comes from ping,
// whose two requests go out about a second apart. Elsewhere the path is passed as "$0", so blanks
// in it do not split it.
void restartProgram() {
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty() || !QFileInfo::exists(program)) return;
#ifdef Q_OS_WIN
    // One word per argument, so that only the program's path is quoted; the detached cmd waits
    // for the new copy, which does no harm.
    shellStartDetached(QStringLiteral("cmd.exe"),
                       {QStringLiteral("/c"), QStringLiteral("ping"), QStringLiteral("-n"), QStringLiteral("2"),
                        QStringLiteral("127.0.0.1"), QStringLiteral(">nul"), QStringLiteral("&"),
                        QDir::toNativeSeparators(program)});
#else
    // The new copy waits a second, so that this one has gone and released the single-instance lock.
    shellStartDetached(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), QStringLiteral("sleep 1; exec \"$0\""), program});
#endif
    endProgram(0);
}

// A failure is only logged, and the caller is not told of it.
void recoverInterruptedRestore(ClinicRecords& records) {
    if (!archive::recoverInterruptedRestore(QDir::cleanPath(records.dataDirectory)))
        qWarning().noquote() << "An interrupted restore left folders beside" << records.dataDirectory
                             << "that could not be put back or removed";
}

void removeAbandonedBackupFiles(ClinicRecords& records) {
    const QString folder = records.settings().read(settingkeys::databaseSection, settingkeys::backupFolder);
    // Without a configured folder there is nothing to search, and an empty path must not reach the
    // removal.
    if (!folder.isEmpty()) archive::removeAbandonedTemporaries(folder);
}

}  // namespace qarn
