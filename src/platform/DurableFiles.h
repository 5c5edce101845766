#pragma once

#include <QString>

// What makes a write survive a power cut: the kernel keeps written data in memory until it is
// synced, and a rename or a new file is only a change of its folder, which needs a sync of its own.
// Every save that replaces or creates a file the clinic keeps goes through these.
namespace qarn::durable {

// Flushes the file's data and size to the disk.
bool syncFile(int fd);

// Flushes a folder's entries (files made, renamed or removed in it). A file system that keeps no
// such state (it refuses the call as unsupported) counts as flushed.
bool syncFolder(const QString& folder);

// Renames from over to (a file at to is replaced at once), then flushes to's folder, and from's
// folder when it is another one. False with errno set when either step failed; after a failed
// flush the new name may already be in place, but it is not yet vouched for.
bool replaceByRename(const QString& from, const QString& to);

}  // namespace qarn::durable
