/*
 * Wraps the system calls that force file data, folder entries and renames to disk, with one branch
 * for Windows and one for POSIX. On POSIX a rename is followed by a sync of the folders it
 * touched, and folder syncing itself reuses the file sync on a folder descriptor. Failures are
 * logged here, while the error code is kept intact so the caller can still read it.
 */
#include "platform/DurableFiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#endif

namespace qarn::durable {

namespace {

// Logs a failed step with the system's error; errno stays as the step left it for the caller.
void logFailure(const QString& what) {
    // Saved first because building and writing the message may itself change errno.
    const int error = errno;
    qWarning().noquote() << what << "-" << qt_error_string(error);
    errno = error;
}

}  // namespace

bool syncFile(int fd) {
#if defined(Q_OS_WIN)
    return ::_commit(fd) == 0;
#else
    for (;;) {
        if (::fsync(fd) == 0) return true;
        // A signal can interrupt the flush before it finishes, so EINTR means another try; other
        // errors go to the caller in errno.
        if (errno != EINTR) return false;
    }
#endif
}

bool syncFolder(const QString& folder) {
#if defined(Q_OS_WIN)
    // Windows has no folder handle to flush; replaceByRename writes its renames through instead.
    Q_UNUSED(folder);
    return true;
#else
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        logFailure(QStringLiteral("Cannot open the folder %1 to sync it").arg(folder));
        return false;
    }
    // errno is looked at only when the sync failed, so a stale value cannot matter.
    const bool synced = syncFile(fd) || errno == EINVAL || errno == ENOTSUP;
    const int error = errno;
    ::close(fd);
    // close may overwrite errno, and logFailure reads it, so it is put back before the logging.
    errno = error;
    if (!synced) logFailure(QStringLiteral("Cannot sync the folder %1").arg(folder));
    return synced;
#endif
}

bool replaceByRename(const QString& from, const QString& to) {
#if defined(Q_OS_WIN)
    // MOVEFILE_WRITE_THROUGH returns only when the rename is on the disk.
    const bool moved = ::MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                                     reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!moved) {
        // Read before the logging, which may make system calls that replace the last error.
        const DWORD error = ::GetLastError();
        qWarning().noquote() << "Cannot rename" << from << "to" << to << "-" << qt_error_string(static_cast<int>(error));
        ::SetLastError(error);
    }
    return moved;
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        logFailure(QStringLiteral("Cannot rename %1 to %2").arg(from, to));
        return false;
    }
    const QString toFolder = QFileInfo(to).absolutePath();
    const QString fromFolder = QFileInfo(from).absolutePath();
    // Renaming /b/x to /a/x syncs /a, then /b; within one folder a single sync is enough. If the
    // first sync fails, the second is not tried.
    return syncFolder(toFolder) && (fromFolder == toFolder || syncFolder(fromFolder));
#endif
}

}  // namespace qarn::durable
