#pragma once

#include "archive/ArchiveTypes.h"

#include <QString>

namespace qarn::archive {

// Knobs that tests and benchmarks turn; the defaults are the program's.
struct ArchiveOptions {
    ProgressFunction progress;
    // Entries at least this large get ZIP64 sizes; smaller ones stay readable by 32-bit ZIP tools.
    // Below 4 GiB with room for deflate's worst-case growth of incompressible data.
    qint64 zip64Threshold = qint64(0xF0000000);
    // Deflate threads; 0 picks one per core (at most 8). Any number gives the same archive.
    int threads = 0;
    // zlib's level, 1 (fastest) to 9 (smallest). 5 takes a sixth less CPU than 6 for archives some
    // 3 % larger, which pays for reading the archive back: a backup is no slower than zip -6 even
    // when no second core is free for the parallel deflate.
    int level = 5;
    // Test seams: the temporary archive's writes fail once this many bytes went out (-1: never);
    // atStep runs as each step begins, so a test can kill the process there.
    qint64 failWriteAfterBytes = -1;
    std::function<void(Step)> atStep;
};

// Writes the data folder into a standard ZIP archive (deflate, no password) at archivePath.
//
// Layout: every file and subfolder of dataDir under its path relative to dataDir, '/'-separated,
// UTF-8 (flagged as such); a normal archive holds the single entry "qarn_Case_data.db" at its root.
// Symbolic links, the database's -journal/-wal/-shm files and the backup folder itself (when it lies
// inside the data folder) are left out.
//
// The database may be open in this process or another, even inside a write transaction: its file
// is read inside a read transaction of its own, whose shared lock keeps every writer from changing
// the file until the entry is written, so the archive holds one committed state (a hot journal is
// rolled back first, as any opening would). A database in WAL mode is first copied with SQLite's
// online backup into a private file in the backup folder, taken out of WAL mode. Other files are
// read as they are.
//
// The archive is written under a hidden temporary name in the backup folder, synced, read back
// with every entry's CRC checked, then renamed over archivePath (an archive of that name is
// replaced) and the folder synced. Entries over 4 GiB get ZIP64 sizes; an archive whose compressed
// data passes 4 GiB (a database of some 20 GiB and more) fails verification, since minizip 1.1
// cannot read such an archive back. On any failure no temporary file is left and archivePath is
// what it was before (absent, or the untouched older archive).
ArchiveResult archiveDataFolder(const QString& dataDir, const QString& archivePath, const ArchiveOptions& options = {});

// Removes the temporary files that runs killed while archiving left in the backup folder. A run
// holds a lock on each of its temporary files while they exist; a file no process holds is
// abandoned, whatever its age. archiveDataFolder does this first; the program also does it at
// start-up.
void removeAbandonedTemporaries(const QString& backupDir);

}  // namespace qarn::archive
