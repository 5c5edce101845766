#pragma once

#include "archive/ArchiveTypes.h"

#include <QString>

namespace qarn::archive {

// The bytes of a database file as of one committed state, read through SQLite's own file handle
// while a read transaction keeps every writer out (in rollback-journal mode a writer must wait for
// readers before it may change the file). A hot journal left by a crash is rolled back first, as
// any opening would. Not for WAL mode, where the file alone is not the committed state.
class DatabaseReader {
public:
    DatabaseReader();
    ~DatabaseReader();
    DatabaseReader(const DatabaseReader&) = delete;
    DatabaseReader& operator=(const DatabaseReader&) = delete;

    enum class Opened { Ok, WalMode, Failed };
    Opened open(const QString& path, QString* error);
    qint64 size() const { return size_; }
    // Reads the next bytes, up to capacity; fewer only at the end; -1 on error.
    qint64 read(char* data, qint64 capacity);

private:
    struct Impl;
    Impl* impl_;
    qint64 size_ = 0;
    qint64 offset_ = 0;
};

// Copies the database at source into a new file at target with SQLite's online backup, so that the
// copy is one committed state even while the database is open and written elsewhere.
bool snapshotDatabase(const QString& source, const QString& target, const ProgressFunction& progress, QString* error);

// True when the file is a SQLite database that passes PRAGMA integrity_check and holds the
// program's ordinary tables patient_info and cases. Opened read-only: the file is never changed.
bool isSoundCaseDatabase(const QString& path, QString* error);

}  // namespace qarn::archive
