#pragma once

#include "archive/ArchiveTypes.h"

#include <QString>

namespace qarn::archive {

struct RestoreOptions {
    ProgressFunction progress;
    // A zip bomb's limit: more bytes than this many times the archive file's size are refused.
    // Real databases deflate 3-10 fold.
    qint64 maxExpansion = 100;
    // Where the replaced data folder goes; false keeps it as a dated folder beside the data folder.
    std::function<bool(const QString& path)> moveToTrash;  // empty: the user's trash
    // Further checks of the extracted database after its integrity check: the reason it is refused,
    // or the empty text. The program refuses anything beyond its own tables and indexes here.
    std::function<QString(const QString& databasePath)> databaseRefusal;
    // Test seams: extracted files' writes fail once this many bytes went out in all (-1: never);
    // atStep runs as each step begins; twoRenameSwap uses the portable swap instead of the atomic
    // exchange, as on systems without one.
    qint64 failWriteAfterBytes = -1;
    std::function<void(Step)> atStep;
    bool twoRenameSwap = false;
};

// Replaces the data folder with the archive's contents, touching the data folder only after the
// archive has proven good. The database must be closed by the caller.
//
// 1. Entries are extracted into a fresh folder beside the data folder ("<name>.restore-<random>").
//    Refused: names that are empty, not UTF-8, absolute, with a drive letter or ':', a backslash,
//    a control byte, an empty, "." or ".." component; duplicates; symbolic links and other special
//    files; encrypted entries; entries lying past 4 GiB of compressed data (minizip 1.1 cannot
//    reach them); bytes produced beyond maxExpansion × the archive's size or beyond the free space;
//    CRC or size mismatches (checked here, with the ZIP64 sizes that minizip 1.1 misreads).
//    Archives made by zipping the data folder itself (every entry under one top folder holding
//    qarn_Case_data.db) are taken with that folder stripped.
// 2. The extracted qarn_Case_data.db is opened read-only and must pass PRAGMA integrity_check and
//    hold the ordinary tables patient_info and cases; then databaseRefusal, when given, must find
//    nothing to refuse.
//    A hot journal or WAL file in the archive fails this read-only check.
// 3. Files and folders are synced, then the fresh folder takes the data folder's place (an atomic
//    exchange where the system has one; otherwise two renames, which recoverInterruptedRestore
//    completes after a crash between them). A missing data folder is simply created this way.
// 4. The replaced folder is renamed "<name>.replaced-<yyyyMMdd-HHmmss>" and moved to the trash;
//    without a trash it stays there.
// Any failure before step 4 removes the fresh folder and leaves the data folder as it was.
RestoreResult restoreArchive(const QString& archivePath, const QString& dataDir, const RestoreOptions& options = {});

// For start-up, before the database is opened: puts back a data folder that a crash left renamed
// aside in the middle of a two-rename swap, and removes fresh folders that a crash left behind
// (half extracted, or, in the instant between an exchange and the rename that follows it, holding
// the replaced data on its way to the trash). Returns false when a folder could not be put back or
// removed.
bool recoverInterruptedRestore(const QString& dataDir);

}  // namespace qarn::archive
