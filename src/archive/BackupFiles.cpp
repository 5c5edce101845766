#include "archive/BackupFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace qarn::archive {

QString dayStamp(const QDate& day) {
    return day.toString(QStringLiteral("yyyyMMdd"));
}

QString archiveFilePath(const QString& backupDir, const QString& dateTimeText) {
    return backupDir + QStringLiteral("/qarn病例管理数据") + dateTimeText + QStringLiteral(".zip");
}

std::optional<qint64> folderSize(const QString& path) {
    const QFileInfo root(path);
    if (!root.isDir()) return std::nullopt;
    qint64 total = 0;
    // Links are skipped: a link to a parent folder would count forever, one to a file twice.
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

}  // namespace qarn::archive
