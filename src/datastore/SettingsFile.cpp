#include "datastore/SettingsFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#endif

namespace qarn {

namespace {

qint64 failAfterBytes = -1;

// The system's text for the error of the call just made.
QString lastSystemError() {
#if defined(Q_OS_WIN)
    return qt_error_string(static_cast<int>(::GetLastError()));
#else
    return qt_error_string(errno);
#endif
}

// Temporary files are named after the file they replace, with a marker no one else uses, so
// that the leftovers of a killed write can be told apart from the user's own copies.
const QString temporaryMarker = QStringLiteral(".qarn-save-");
constexpr int temporarySuffixLength = 8;

QString temporaryNameFor(const QString& path) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = path + temporaryMarker;
    for (int i = 0; i < temporarySuffixLength; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return name;
}

// Writing through a symbolic link replaces the file it points to, not the link.
QString resolvedTarget(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return path;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? path : target;
}

bool flushToDisk(QFile& file) {
    if (!file.flush()) return false;
#if defined(Q_OS_WIN)
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

bool renameOver(const QString& from, const QString& to) {
#if defined(Q_OS_WIN)
    return ::MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                         reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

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
    // MOVEFILE_WRITE_THROUGH returns only when the rename is on the disk.
    Q_UNUSED(path);
#endif
}

// Writes and flushes the new content; false when any of it did not reach the disk.
bool writeTemporary(QFile& file, const QByteArray& bytes, const QString& target) {
    // The new file keeps who may read and write the old one.
    if (QFileInfo::exists(target) && !file.setPermissions(QFile::permissions(target))) return false;
    if (failAfterBytes >= 0) {
        file.write(bytes.left(failAfterBytes));
        failAfterBytes = -1;
        return false;
    }
    return file.write(bytes) == bytes.size() && flushToDisk(file);
}

}  // namespace

bool replaceFileAtomically(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return false;
    const QString target = resolvedTarget(path);
    QFile file;
    // A name that happens to be taken is never overwritten; another one is drawn.
    for (int attempt = 0; attempt < 4; ++attempt) {
        file.setFileName(temporaryNameFor(target));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file.exists()) break;
    }
    if (!file.isOpen()) {
        qWarning().noquote() << "Not written:" << target << "- temporary file" << file.fileName() << "-"
                             << file.errorString();
        return false;
    }
    const bool written = writeTemporary(file, bytes, target);
    const QString systemError = lastSystemError();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        qWarning().noquote() << "Not written:" << file.fileName() << "-"
                             << (file.error() != QFileDevice::NoError ? file.errorString() : systemError);
        QFile::remove(file.fileName());
        return false;
    }
    if (!renameOver(file.fileName(), target)) {
        qWarning().noquote() << "Not renamed:" << file.fileName() << "to" << target << "-" << lastSystemError();
        QFile::remove(file.fileName());
        return false;
    }
    flushFolderOf(target);
    return true;
}

int removeLeftoverReplacements(const QString& path) {
    const QFileInfo info(resolvedTarget(path));
    const QRegularExpression leftover(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(info.fileName() + temporaryMarker) +
                                            QStringLiteral("[a-z0-9]{%1}").arg(temporarySuffixLength)));
    const QDir folder = info.absoluteDir();
    int removed = 0;
    const QStringList candidates = folder.entryList({info.fileName() + temporaryMarker + QLatin1Char('*')},
                                                    QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates) {
        const QFileInfo candidate(folder.filePath(name));
        if (!leftover.match(name).hasMatch() || candidate.isSymLink() || !candidate.isFile()) continue;
        if (QFile::remove(candidate.filePath())) ++removed;
    }
    return removed;
}

void failNextFileReplacementAfter(qint64 bytesWritten) {
    failAfterBytes = bytesWritten;
}

}  // namespace qarn
