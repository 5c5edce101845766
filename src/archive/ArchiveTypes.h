#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace qarn::archive {

// Where an operation stands, for progress reports and for tests that stop a process at a step.
enum class Step {
    Snapshot,       // opening the database's read transaction (a WAL database: copying it)
    Compress,       // writing the temporary archive
    Verify,         // reading the temporary archive back, every entry's CRC
    Publish,        // the temporary archive renamed to its final name
    Extract,        // writing the entries into the fresh folder beside the data folder
    CheckDatabase,  // integrity and table check of the extracted database
    Swap,           // the fresh folder takes the data folder's place
    Dispose,        // the replaced files go to the trash or a dated folder
};

// Bytes done of the step's total; returning false cancels the operation, which then fails with
// Cancelled and cleans up as after any failure.
using ProgressFunction = std::function<bool(Step step, qint64 done, qint64 total)>;

enum class ArchiveError {
    None,
    DataFolderMissing,
    DatabaseMissing,      // the data folder holds no qarn_Case_data.db
    BackupFolderMissing,  // missing, or not a folder
    SnapshotFailed,       // the database could not be read as one state (not a database, locked
                          // by a writer for 5 s, or a WAL copy that failed)
    ReadFailed,           // a file of the data folder could not be read
    WriteFailed,          // the temporary archive could not be created or written (disk full, no permission)
    EntryNameTooLong,     // a path inside the data folder longer than a ZIP name can hold (65535 bytes)
    EntryTooLarge,        // a file grew past 4 GiB while archived without ZIP64
    VerifyFailed,         // the written archive did not read back with every CRC right, or its
                          // compressed data passed 4 GiB, beyond what the restore can read
    PublishFailed,        // the temporary archive could not be renamed to its final name
    Cancelled,
};

enum class RestoreError {
    None,
    ArchiveUnreadable,  // missing, not a ZIP archive, truncated, damaged directory
    EmptyArchive,
    UnsafeEntryName,  // absolute, "..", drive letter, backslash, control bytes, not UTF-8, empty
    DuplicateEntry,
    UnsupportedEntry,  // symbolic link or other special file, encrypted, unknown compression
    TooLarge,          // expands beyond the allowed ratio to the archive's size, or beyond the free space
    CorruptEntry,      // CRC mismatch, bad deflate data, size differing from the header
    DatabaseMissing,   // no qarn_Case_data.db at the archive's root
    NotOurDatabase,    // not a database, integrity check failed, or patient_info / cases missing
    WriteFailed,       // the fresh folder or a file in it could not be written
    SwapFailed,        // the data folder could not be replaced; it is left as it was
    Cancelled,
};

struct ArchiveResult {
    ArchiveError error = ArchiveError::None;
    QString detail;       // for logs: the file and the system's or library's message
    qint64 bytesIn = 0;   // uncompressed bytes archived
    qint64 bytesOut = 0;  // size of the archive
    bool ok() const { return error == ArchiveError::None; }
};

struct RestoreResult {
    RestoreError error = RestoreError::None;
    QString detail;
    qint64 bytesOut = 0;     // bytes extracted
    QString replacedFolder;  // where the old data went: the trash entry is not known, so this is the
                             // dated folder when the trash was not available, else empty
    bool ok() const { return error == RestoreError::None; }
};

const char* errorName(ArchiveError error);
const char* errorName(RestoreError error);

}  // namespace qarn::archive
