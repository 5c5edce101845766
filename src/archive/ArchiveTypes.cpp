/*
 * Maps the archive and restore error values to their own spelling; the results are string
 * literals, so they stay valid for the program's life and must not be freed.
 */
#include "archive/ArchiveTypes.h"

namespace qarn::archive {

const char* errorName(ArchiveError error) {
    // Without a default label, a compiler that checks switches over enums can warn when a new
    // enumerator has no case here.
    switch (error) {
        case ArchiveError::None:
            return "None";
        case ArchiveError::DataFolderMissing:
            return "DataFolderMissing";
        case ArchiveError::DatabaseMissing:
            return "DatabaseMissing";
        case ArchiveError::BackupFolderMissing:
            return "BackupFolderMissing";
        case ArchiveError::SnapshotFailed:
            return "SnapshotFailed";
        case ArchiveError::ReadFailed:
            return "ReadFailed";
        case ArchiveError::WriteFailed:
            return "WriteFailed";
        case ArchiveError::EntryNameTooLong:
            return "EntryNameTooLong";
        case ArchiveError::EntryTooLarge:
            return "EntryTooLarge";
        case ArchiveError::VerifyFailed:
            return "VerifyFailed";
        case ArchiveError::PublishFailed:
            return "PublishFailed";
        case ArchiveError::Cancelled:
            return "Cancelled";
    }
    // Reached by a value that is no enumerator, such as one cast from an integer; the caller still
    // gets printable text, not null.
    return "?";
}

// Some names stand in both enums, such as DatabaseMissing, WriteFailed and Cancelled, and give the
// same text, so a log line should also say which operation failed.
const char* errorName(RestoreError error) {
    switch (error) {
        case RestoreError::None:
            return "None";
        case RestoreError::ArchiveUnreadable:
            return "ArchiveUnreadable";
        case RestoreError::EmptyArchive:
            return "EmptyArchive";
        case RestoreError::UnsafeEntryName:
            return "UnsafeEntryName";
        case RestoreError::DuplicateEntry:
            return "DuplicateEntry";
        case RestoreError::UnsupportedEntry:
            return "UnsupportedEntry";
        case RestoreError::TooLarge:
            return "TooLarge";
        case RestoreError::CorruptEntry:
            return "CorruptEntry";
        case RestoreError::DatabaseMissing:
            return "DatabaseMissing";
        case RestoreError::NotOurDatabase:
            return "NotOurDatabase";
        case RestoreError::WriteFailed:
            return "WriteFailed";
        case RestoreError::SwapFailed:
            return "SwapFailed";
        case RestoreError::Cancelled:
            return "Cancelled";
    }
    return "?";
}

}  // namespace qarn::archive
