#pragma once

#include <QString>

namespace qarn {

// The program's log: every Qt message from qInfo up (qWarning, qCritical, Qt's own warnings),
// from any thread, appended to qarn.log in the log folder and passed on to stderr as before.
// At 1 MB the file becomes qarn.log.1 (the older ones move up to qarn.log.4, the oldest goes)
// and a new qarn.log begins. A folder that cannot be written costs the messages, nothing else.

inline constexpr qint64 logFileBytes = 1024 * 1024;
inline constexpr int logFilesKept = 5;

// From now on messages are taken; until the folder is known they wait in memory (the first 64 KB).
void installLogMessageHandler();
// Where the log goes; made when missing. The messages that waited are written first.
void setLogFolder(const QString& folder);
// Gives messages back to the handler there was before (for tests).
void removeLogMessageHandler();

QString logFilePath();

}  // namespace qarn
