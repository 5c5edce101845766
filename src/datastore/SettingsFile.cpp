#include "datastore/SettingsFile.h"

#include "platform/DurableFiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <cerrno>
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

// Writes and flushes the new content; false when any of it did not reach the disk.
bool writeTemporary(QFile& file, const QByteArray& bytes, const QString& target) {
    // The new file keeps who may read and write the old one.
    if (QFileInfo::exists(target) && !file.setPermissions(QFile::permissions(target))) return false;
    if (failAfterBytes >= 0) {
        file.write(bytes.left(failAfterBytes));
        failAfterBytes = -1;
        return false;
    }
    return file.write(bytes) == bytes.size() && file.flush() && durable::syncFile(file.handle());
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
    // A rename that is not yet durable is no save: a power cut could still bring the old file back.
    if (!durable::replaceByRename(file.fileName(), target)) {
        qWarning().noquote() << "Not renamed:" << file.fileName() << "to" << target << "-" << lastSystemError();
        if (QFileInfo::exists(file.fileName())) QFile::remove(file.fileName());
        return false;
    }
    return true;
}

int removeLeftoverReplacements(const QString& path) {
    const QFileInfo info(resolvedTarget(path));
    const QDir folder = info.absoluteDir();
    int removed = 0;
    // Picked by their start rather than by a name filter, which QDir turns into a pattern to
    // compile: this runs at every start, and usually finds nothing.
    const QString start = info.fileName() + temporaryMarker;
    QStringList candidates = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    candidates.removeIf([&start](const QString& name) { return !name.startsWith(start, Qt::CaseInsensitive); });
    if (candidates.isEmpty()) return 0;
    const QRegularExpression leftover(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(info.fileName() + temporaryMarker) +
                                            QStringLiteral("[a-z0-9]{%1}").arg(temporarySuffixLength)));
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
