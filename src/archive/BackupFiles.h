#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace qarn::archive {

// The day of an automatic backup as stored in the settings: yyyyMMdd, zero-padded, so that no two
// days share a stamp.
QString dayStamp(const QDate& day);

// <backupDir>/qarn病例管理数据<dateTimeText>.zip; dateTimeText is the moment's text as shown to the
// user (2024年3月5日14时30分15秒).
QString archiveFilePath(const QString& backupDir, const QString& dateTimeText);

// Total size in bytes of every file under path, subfolders included; symbolic links are not
// followed. Empty when path is not an existing folder.
std::optional<qint64> folderSize(const QString& path);

// Backups above 10 GiB are worth a warning; exactly 10 GiB is not.
inline constexpr qint64 backupWarningBytes = 10737418240;
inline bool backupFolderTooLarge(qint64 bytes) {
    return bytes > backupWarningBytes;
}

}  // namespace qarn::archive
