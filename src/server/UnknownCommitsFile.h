#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace qarn {

// The transactions whose COMMIT lost its answer, kept in a small file so that a program ended
// before the server could be asked still tells the user after its next start. The file names the
// server it belongs to; the ids of another server are not asked about there.

// The ids kept for `server`; none when the file is missing, damaged or belongs to another server.
std::vector<QByteArray> readUnknownCommits(const QString& file, const QString& server);

// Replaces the file's ids (removes the file when none are left). False, with the reason in the
// log, when the file cannot be written.
bool writeUnknownCommits(const QString& file, const QString& server, const std::vector<QByteArray>& transactionIds);

}  // namespace qarn
