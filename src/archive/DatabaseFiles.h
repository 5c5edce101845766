#pragma once

#include "archive/ArchiveTypes.h"

#include <QString>

namespace qarn::archive {

// Copies the database at source into a new file at target with SQLite's online backup, so that the
// copy is one committed state even while the database is open and written elsewhere.
bool snapshotDatabase(const QString& source, const QString& target, const ProgressFunction& progress,
                      QString* error);

// True when the file is a SQLite database that passes PRAGMA integrity_check and holds the
// program's ordinary tables patient_info and cases. Opened read-only: the file is never changed.
bool isSoundCaseDatabase(const QString& path, QString* error);

}  // namespace qarn::archive
