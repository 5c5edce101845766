/*
 * Writes the data folder into a ZIP file that gets its final name after it has been read back in
 * full. archiveDataFolder chooses how to read the database, collects the entries, has
 * ArchiveWriter compress them into a temporary file and passes the same list to verify. That list
 * carries state: the writer fills in the sizes and verify compares them, so its order must not
 * change in between. A step that fails or is cancelled returns early, and guards on the temporary
 * files clean up.
 */
#include "archive/DataArchive.h"

#include "archive/ArchiveEntries.h"
#include "archive/ChunkedDeflate.h"
#include "archive/DatabaseFiles.h"
#include "archive/FileSystem.h"
#include "archive/TemporaryPaths.h"
#include "archive/ZipEntries.h"
#include "archive/ZipFiles.h"
#include "datastore/Schema.h"
#include "platform/Clock.h"
#include "platform/DurableFiles.h"

#include <zlib.h>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace qarn::archive {

namespace {

// removeAbandonedTemporaries finds leftovers by these prefixes and the suffix; files made under
// other names would stay behind.
constexpr char archiveTempPrefix[] = ".qarn-archive-";
constexpr char snapshotTempPrefix[] = ".qarn-snapshot-";
constexpr char tempSuffix[] = ".tmp";
// Bit 11 of a ZIP entry's flags declares the name to be UTF-8; without it, readers may assume an
// old code page.
constexpr uLong utf8NameFlag = 1 << 11;
constexpr uLong dosFolderAttribute = 0x10;
constexpr qint64 bufferBytes = qint64(1) << 20;
// The value itself is ZIP's marker for a size held in the ZIP64 field, so a size equal to it is
// already too large.
constexpr qint64 zip32Limit = 0xFFFFFFFF;

// One item to archive. Its bytes come from reader if set, else from sourcePath; a folder has none
// and keeps size 0.
struct Entry {
    QString name;        // relative, '/'-separated; folders end with '/'
    QString sourcePath;  // the file read for it, unless it is the database read by reader
    DatabaseReader* reader = nullptr;
    bool folder = false;
    qint64 size = 0;  // bytes archived, known after writing
    QDateTime modified;
};

ArchiveResult failure(ArchiveError error, const QString& detail) {
    ArchiveResult result;
    result.error = error;
    result.detail = detail;
    return result;
}

bool isInside(const QString& path, const QString& folder) {
    // The added slash keeps siblings apart: "/d/backup2" starts with "/d/backup" but is not inside
    // it.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The data folder's files and folders in a stable order, the database first.
std::vector<Entry> collectEntries(const QString& dataDir, const QString& backupDir, const Entry& database) {
    const QString databasePath = dataDir + QLatin1Char('/') + databaseFileName;
    std::vector<Entry> entries{database};
    // The database has its own entry. SQLite's side files describe the live file, and unpacked
    // beside the archived one they could be applied to it.
    const QStringList leftOut{databasePath, databasePath + QLatin1String("-journal"),
                              databasePath + QLatin1String("-wal"), databasePath + QLatin1String("-shm")};
    // Canonical paths are compared because the backup folder may be reached through a link, where
    // the plain texts would differ.
    const QString canonicalBackup = QFileInfo(backupDir).canonicalFilePath();
    std::vector<Entry> others;
    QDirIterator it(dataDir, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (leftOut.contains(info.absoluteFilePath())) continue;
        // Archives must not swallow themselves when the backup folder lies inside the data folder.
        if (!canonicalBackup.isEmpty() && isInside(info.canonicalFilePath(), canonicalBackup)) continue;
        Entry entry;
        entry.name = QDir(dataDir).relativeFilePath(info.absoluteFilePath());
        entry.folder = info.isDir();
        // The slash is what marks a folder entry (isFolderEntryName), and it lets empty folders be
        // archived too.
        if (entry.folder) entry.name += QLatin1Char('/');
        entry.sourcePath = info.absoluteFilePath();
        entry.modified = info.lastModified();
        others.push_back(entry);
    }
    // Directory listings come in no fixed order. Sorting by name also puts a folder before its
    // contents, since "a/" is a prefix of "a/b".
    std::sort(others.begin(), others.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    entries.insert(entries.end(), others.begin(), others.end());
    return entries;
}

zip_fileinfo headerInfo(const Entry& entry) {
    zip_fileinfo info{};
    const QDateTime at = entry.modified.isValid() ? entry.modified : currentDateTime();
    // DOS times start in 1980 and are local.
    const QDateTime local = std::max(at.toLocalTime(), QDateTime(QDate(1980, 1, 1), QTime(0, 0)));
    info.tmz_date.tm_sec = static_cast<uInt>(local.time().second());
    info.tmz_date.tm_min = static_cast<uInt>(local.time().minute());
    info.tmz_date.tm_hour = static_cast<uInt>(local.time().hour());
    info.tmz_date.tm_mday = static_cast<uInt>(local.date().day());
    // minizip counts months from 0, so March goes in as 2, while the year below is passed in full.
    info.tmz_date.tm_mon = static_cast<uInt>(local.date().month() - 1);
    info.tmz_date.tm_year = static_cast<uInt>(local.date().year());
    info.external_fa = entry.folder ? dosFolderAttribute : 0;
    return info;
}

// Writes one archive. bytesDone_ runs on over all entries, and options is held by reference, so it
// must outlive the writer.
class ArchiveWriter {
public:
    ArchiveWriter(const ArchiveOptions& options, qint64 totalBytes) : options_(options), totalBytes_(totalBytes) {}

    // Writes the archive into the file at path, made and locked by the caller, through a second
    // descriptor of file.
    ArchiveResult write(const QString& path, const fs::UniqueFd& file, std::vector<Entry>& entries) {
        // Declared before the zip handle and so destroyed after it, on early returns too.
        zipfiles::Channel channel;
        channel.fd = fs::duplicate(file);
        if (!channel.fd.valid()) return failure(ArchiveError::WriteFailed, path + QStringLiteral(": ") + fs::lastError());
        channel.writeBudget = options_.failWriteAfterBytes;
        zipfiles::ZipHandle zip = zipfiles::createZip(path, channel);
        if (!zip) return failure(ArchiveError::WriteFailed, path + QStringLiteral(": ") + channel.error);
        for (Entry& entry : entries) {
            ArchiveResult added = add(zip.get(), channel, entry);
            if (!added.ok()) return added;
        }
        // release() gives up the handle first, or it would be closed twice. zipClose writes the
        // central directory, so a full disk can still show up here after all entries went well.
        const int closed = zipClose(zip.release(), nullptr);
        if (closed != ZIP_OK || channel.failed)
            return failure(ArchiveError::WriteFailed,
                           QStringLiteral("closing %1: %2 (%3)").arg(path, channel.error).arg(closed));
        ArchiveResult result;
        result.bytesIn = bytesDone_;
        result.bytesOut = QFileInfo(path).size();
        return result;
    }

private:
    ArchiveResult writeFailure(const zipfiles::Channel& channel, const Entry& entry, int code) {
        return failure(ArchiveError::WriteFailed,
                       QStringLiteral("%1: %2 (minizip %3)").arg(entry.name, channel.error).arg(code));
    }

    // Writes one entry: opens its source, starts a raw ZIP entry, streams the deflated chunks into
    // it and closes it with the size and CRC found on the way.
    ArchiveResult add(zipFile zip, const zipfiles::Channel& channel, Entry& entry) {
        const QByteArray name = entry.name.toUtf8();
        // The limit counts UTF-8 bytes, not characters: 21845 Chinese characters of 3 bytes make
        // exactly 65535 and fit, one more does not.
        if (name.size() > maxEntryNameBytes) return failure(ArchiveError::EntryNameTooLong, entry.name.left(200));
        fs::UniqueFd source;
        qint64 size = 0;
        if (entry.reader) {
            size = entry.reader->size();
        } else if (!entry.folder) {
            source = fs::openForReading(entry.sourcePath);
            if (!source.valid())
                return failure(ArchiveError::ReadFailed, entry.sourcePath + QStringLiteral(": ") + fs::lastError());
            size = QFileInfo(entry.sourcePath).size();
        }
        // Decided before the data is read, because the entry's header is written first; the size
        // is an estimate if the file is still growing.
        const bool zip64 = size >= options_.zip64Threshold;
        const zip_fileinfo info = headerInfo(entry);
        // Raw: the chunks arrive deflated already; minizip only frames them.
        int rc = zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         entry.folder ? 0 : Z_DEFLATED, options_.level, 1, -MAX_WBITS, 8,
                                         Z_DEFAULT_STRATEGY, nullptr, 0, 0, utf8NameFlag, zip64 ? 1 : 0);
        if (rc != ZIP_OK) return writeFailure(channel, entry, rc);
        quint32 crc = 0;
        if (!entry.folder) {
            DeflateStreams streams;
            streams.read = [&](char* data, qint64 capacity) {
                return entry.reader ? entry.reader->read(data, capacity) : readFull(source.get(), data, capacity);
            };
            streams.write = [&](const char* data, qint64 n) {
                // rc is captured by reference, so minizip's code is still there for writeFailure
                // once deflateChunked has returned.
                rc = zipWriteInFileInZip(zip, data, static_cast<unsigned>(n));
                return rc == ZIP_OK;
            };
            const qint64 before = bytesDone_;
            streams.progress = [&](qint64 read) {
                // deflateChunked counts from 0 for each entry; with 300 bytes done before, a
                // report of 100 becomes 400.
                bytesDone_ = before + read;
                return !options_.progress || options_.progress(Step::Compress, bytesDone_, totalBytes_);
            };
            const DeflateOutcome outcome = deflateChunked(streams, options_.level, options_.threads);
            switch (outcome.failure) {
                case DeflateOutcome::None:
                    break;
                case DeflateOutcome::ReadFailed:
                    return failure(ArchiveError::ReadFailed, entry.sourcePath + QStringLiteral(": ") + fs::lastError());
                case DeflateOutcome::WriteFailed:
                    return writeFailure(channel, entry, rc);
                case DeflateOutcome::DeflateFailed:
                    return failure(ArchiveError::WriteFailed, entry.name + QStringLiteral(": deflate failed"));
                case DeflateOutcome::Cancelled:
                    return failure(ArchiveError::Cancelled, {});
            }
            // The file grew past what 32-bit sizes hold after ZIP64 was ruled out.
            if (!zip64 && (outcome.bytesIn >= zip32Limit || outcome.bytesOut >= zip32Limit))
                return failure(ArchiveError::EntryTooLarge, entry.name);
            crc = outcome.crc;
            // The bytes really read replace any earlier estimate; verify expects this number in
            // the archive's directory.
            entry.size = outcome.bytesIn;
        }
        // minizip saw only compressed bytes, so a raw entry must be given its uncompressed size
        // and CRC. A folder passes 0 for both.
        rc = zipCloseFileInZipRaw64(zip, static_cast<ZPOS64_T>(entry.size), crc);
        if (rc != ZIP_OK) return writeFailure(channel, entry, rc);
        return {};
    }

    // Repeats short reads until the buffer is full or the file ends. deflateChunked takes a short
    // chunk for the end of input, so a single read returning 600 KiB of 1 MiB would cut the file
    // off there.
    static qint64 readFull(int fd, char* data, qint64 capacity) {
        qint64 done = 0;
        while (done < capacity) {
            const qint64 n = fs::readSome(fd, data + done, capacity - done);
            if (n < 0) return -1;
            if (n == 0) break;
            done += n;
        }
        return done;
    }

    const ArchiveOptions& options_;
    qint64 totalBytes_;
    qint64 bytesDone_ = 0;
};

// Reads the written archive back: the same entries in the same order, every byte inflated, its
// count and CRC compared with the directory's.
ArchiveResult verify(const QString& path, const std::vector<Entry>& entries, const ArchiveOptions& options,
                     qint64 totalBytes) {
    zipfiles::Channel channel;
    zipfiles::UnzHandle unz = zipfiles::openUnzip(path, channel);
    if (!unz)
        return failure(ArchiveError::VerifyFailed, path + QStringLiteral(": not readable as ZIP ") + channel.error);
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(unz.get(), &global) != UNZ_OK || global.number_entry != entries.size())
        return failure(ArchiveError::VerifyFailed, QStringLiteral("entry count"));
    std::vector<char> buffer(static_cast<size_t>(bufferBytes));
    zipentries::EntryReader reader;
    qint64 done = 0;
    // rc holds the outcome of the last move in the directory. It is checked at the start of the
    // next round, and after the last entry it must say that the list has ended.
    int rc = unzGoToFirstFile(unz.get());
    for (const Entry& entry : entries) {
        zipentries::EntryInfo info;
        if (rc != UNZ_OK || !zipentries::currentEntry(unz.get(), &info))
            return failure(ArchiveError::VerifyFailed, entry.name + QStringLiteral(": missing"));
        // Past 4 GiB of compressed data minizip cannot read it back, and so no restore could.
        if (info.name != entry.name.toUtf8() || info.uncompressedSize != static_cast<quint64>(entry.size) ||
            info.outOfReach)
            return failure(ArchiveError::VerifyFailed, entry.name + QStringLiteral(": header differs"));
        if (!reader.open(unz.get(), info))
            return failure(ArchiveError::VerifyFailed, entry.name + QStringLiteral(": cannot open"));
        for (;;) {
            const qint64 n = reader.read(buffer.data(), bufferBytes);
            if (n < 0) return failure(ArchiveError::VerifyFailed, entry.name + QStringLiteral(": data error"));
            if (n == 0) break;
            // totalBytes was summed before compression, so done can pass it when a file grew in
            // the meantime.
            done += n;
            if (options.progress && !options.progress(Step::Verify, done, totalBytes))
                return failure(ArchiveError::Cancelled, {});
        }
        // The CRC can be judged only after the entry has been read to its end, so this comes after
        // the loop.
        if (!reader.close())
            return failure(ArchiveError::VerifyFailed, entry.name + QStringLiteral(": CRC or size differs"));
        rc = unzGoToNextFile(unz.get());
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE) return failure(ArchiveError::VerifyFailed, QStringLiteral("extra entries"));
    // Closed by hand, not by the handle, to see the result; channel.failed also catches a read
    // error that minizip did not pass on.
    if (unzClose(unz.release()) != UNZ_OK || channel.failed)
        return failure(ArchiveError::VerifyFailed, QStringLiteral("read error: ") + channel.error);
    return {};
}

}  // namespace

void removeAbandonedTemporaries(const QString& backupDir) {
    const QStringList patterns{QLatin1String(archiveTempPrefix) + QLatin1Char('*') + QLatin1String(tempSuffix),
                               QLatin1String(snapshotTempPrefix) + QLatin1Char('*') + QLatin1String(tempSuffix)};
    // Names starting with a dot are hidden on Unix and would not be listed without the Hidden
    // filter.
    for (const QFileInfo& info : QDir(backupDir).entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::System))
        fs::removeUnlessLocked(info.absoluteFilePath());
}

ArchiveResult archiveDataFolder(const QString& dataDir, const QString& archivePath, const ArchiveOptions& options) {
    const auto step = [&](Step s) {
        if (options.atStep) options.atStep(s);
    };
    const QFileInfo data(dataDir);
    if (!data.isDir()) return failure(ArchiveError::DataFolderMissing, dataDir);
    const QString dataPath = data.absoluteFilePath();
    const QString databasePath = dataPath + QLatin1Char('/') + databaseFileName;
    if (!QFileInfo(databasePath).isFile()) return failure(ArchiveError::DatabaseMissing, databasePath);
    const QFileInfo target(archivePath);
    // Temporary files go into the target's own folder, so the final rename stays within one folder
    // and needs no copying.
    const QString backupDir = target.absolutePath();
    if (!QFileInfo(backupDir).isDir()) return failure(ArchiveError::BackupFolderMissing, backupDir);
    removeAbandonedTemporaries(backupDir);

    const QString suffix = randomSuffix();
    step(Step::Snapshot);
    Entry database;
    database.name = databaseFileName;
    database.modified = QFileInfo(databasePath).lastModified();
    // Entries hold a plain pointer to this reader, so it must live until the archive has been
    // written.
    DatabaseReader reader;
    QString error;
    switch (reader.open(databasePath, &error)) {
        case DatabaseReader::Opened::Ok:
            database.reader = &reader;
            break;
        case DatabaseReader::Opened::WalMode:
            // The file alone misses what the log holds: a private copy is archived instead.
            database.sourcePath =
                backupDir + QLatin1Char('/') + QLatin1String(snapshotTempPrefix) + suffix + QLatin1String(tempSuffix);
            break;
        case DatabaseReader::Opened::Failed:
            return failure(ArchiveError::SnapshotFailed, error);
    }
    // Each temporary file stays locked while it exists, so that a clean-up of another run leaves it
    // alone; the lock goes after the file (declared first, released last).
    fs::UniqueFd snapshotLock;
    // No reader means the database is in WAL mode. The file is created and locked before the copy
    // fills it, so another run's clean-up finds it locked.
    if (!database.reader) {
        snapshotLock = fs::createLocked(database.sourcePath);
        if (!snapshotLock.valid())
            return failure(ArchiveError::SnapshotFailed, database.sourcePath + QStringLiteral(": ") + fs::lastError());
    }
    RemovedOnExit snapshot(database.sourcePath);
    // A cancelled copy is told from a failed one by the error text alone, so the word compared
    // here must match what snapshotDatabase reports.
    if (!database.reader && !snapshotDatabase(databasePath, snapshot.path(), options.progress, &error))
        return failure(error == QLatin1String("cancelled") ? ArchiveError::Cancelled : ArchiveError::SnapshotFailed,
                       error);

    // Listed after the snapshot is made; a snapshot inside the data folder is skipped along with
    // the backup folder that holds it.
    std::vector<Entry> entries = collectEntries(dataPath, backupDir, database);
    qint64 totalBytes = 0;
    for (const Entry& entry : entries) {
        if (entry.reader)
            totalBytes += entry.reader->size();
        else if (!entry.folder)
            totalBytes += QFileInfo(entry.sourcePath).size();
    }

    const QString temporaryPath =
        backupDir + QLatin1Char('/') + QLatin1String(archiveTempPrefix) + suffix + QLatin1String(tempSuffix);
    const fs::UniqueFd temporaryLock = fs::createLocked(temporaryPath);
    if (!temporaryLock.valid())
        return failure(ArchiveError::WriteFailed, temporaryPath + QStringLiteral(": ") + fs::lastError());
    RemovedOnExit temporary(temporaryPath);
    step(Step::Compress);
    ArchiveWriter writer(options, totalBytes);
    // Fills in the entries' sizes, so it has to run before verify.
    ArchiveResult written = writer.write(temporary.path(), temporaryLock, entries);
    if (!written.ok()) return written;

    // An archive already standing under the final name is untouched up to here; a failed check
    // removes just the temporary file.
    step(Step::Verify);
    ArchiveResult verified = verify(temporary.path(), entries, options, totalBytes);
    if (!verified.ok()) return verified;

    step(Step::Publish);
    // An archive whose rename is not yet durable could vanish in a power cut: that is reported too.
    const bool published = durable::replaceByRename(temporary.path(), target.absoluteFilePath());
    // The rename may have happened even when published is false. The guard is released if the
    // temporary name is gone; otherwise it still removes the file.
    if (!QFileInfo::exists(temporary.path())) temporary.release();
    if (!published)
        return failure(ArchiveError::PublishFailed, target.absoluteFilePath() + QStringLiteral(": ") + fs::lastError());
    // The writer's result is returned because it holds the byte counts; verify's has none.
    return written;
}

}  // namespace qarn::archive
