#include "datastore/SettingsFile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QtGlobal>

#if !defined(Q_OS_WIN)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qarn {

namespace {

qint64 failAfterBytes = -1;

// Makes the rename itself durable. Some file systems refuse to flush a folder; the new
// file is in place by then, so that is no failed write.
void flushFolderOf(const QString& path) {
#if !defined(Q_OS_WIN)
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    // NTFS journals the rename that QSaveFile makes; a folder cannot be flushed there.
    Q_UNUSED(path);
#endif
}

}  // namespace

bool replaceFileAtomically(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes a temporary file beside the target, flushes it to disk on commit
    // and only then renames it over the old file; it never writes the target in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (failAfterBytes >= 0) {
        file.write(bytes.left(failAfterBytes));
        file.flush();
        failAfterBytes = -1;
        file.cancelWriting();
    } else {
        file.write(bytes);
    }
    // A short write has already marked the file as failed, so commit refuses it.
    if (!file.commit()) return false;
    flushFolderOf(path);
    return true;
}

void failNextFileReplacementAfter(qint64 bytesWritten) {
    failAfterBytes = bytesWritten;
}

}  // namespace qarn
