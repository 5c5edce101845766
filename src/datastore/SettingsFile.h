#pragma once

#include <QByteArray>
#include <QString>

namespace qarn {

// Replaces the file's content as one step: a temporary file in the same folder is
// written and flushed to disk, renamed over the old file, and the folder is flushed.
// On any failure the old file stays as it was and the result is false.
bool replaceFileAtomically(const QString& path, const QByteArray& bytes);

// Removes the temporary files that replacements of `path` left behind when the process was
// killed in the middle of one: only regular files named as replaceFileAtomically names them
// (the file's name, ".qarn-save-" and eight letters or digits). Returns how many were removed.
// Call it only while no other process may be replacing the same file.
int removeLeftoverReplacements(const QString& path);

// For tests: the next replaceFileAtomically stops after writing this many bytes, as a
// crash or a full disk would stop it.
void failNextFileReplacementAfter(qint64 bytesWritten);

}  // namespace qarn
