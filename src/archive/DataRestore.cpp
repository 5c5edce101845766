/*
 * Turns a ZIP archive into a new data folder and puts it in the old one's place. The central
 * directory is first read into a plan, a wrapping top folder is dropped from it, and Extractor
 * then writes the planned entries into a hidden-from-use sibling folder. The database there is
 * checked and the folders synced before two paths change places by renaming. The two name prefixes
 * link this to the start-up recovery, which recognises by them what an interrupted run left
 * behind.
 */
#include "archive/DataRestore.h"

#include "archive/ArchiveEntries.h"
#include "archive/DatabaseFiles.h"
#include "archive/FileSystem.h"
#include "archive/TemporaryPaths.h"
#include "archive/ZipEntries.h"
#include "archive/ZipFiles.h"
#include "datastore/Schema.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace qarn::archive {

namespace {

// Also the grain at which zeros are skipped: a chunk with a single nonzero byte is written whole.
constexpr qint64 bufferBytes = qint64(1) << 20;
constexpr uLong encryptedFlag = 1;
// These are POSIX file mode bits in octal. A mode of 0100644 masked with 0170000 gives 0100000, a
// regular file; a symbolic link gives 0120000, which matches neither accepted type.
constexpr uLong fileTypeMask = 0170000;
constexpr uLong regularFileType = 0100000;
constexpr uLong folderType = 0040000;

// An entry that passed the checks of planEntries. The path may later lose its top folder, so the
// archive's own entry is found again through position and not by name.
struct PlannedEntry {
    QString path;  // relative to the extraction folder
    bool folder = false;
    zipentries::EntryInfo info;
    unz64_file_pos position{};
};

RestoreResult failure(RestoreError error, const QString& detail) {
    RestoreResult result;
    result.error = error;
    result.detail = detail;
    return result;
}

// recoverInterruptedRestore deletes every folder beside the data folder whose name begins like
// this, so nothing worth keeping should be given such a name for longer than a swap takes.
QString restorePrefix(const QString& name) {
    return name + QStringLiteral(".restore-");
}

// Unlike the restore prefix, this one marks user data: recovery may rename such a folder back into
// place but does not delete it.
QString replacedPrefix(const QString& name) {
    return name + QStringLiteral(".replaced-");
}

bool allZero(const char* data, qint64 size) {
    return std::all_of(data, data + size, [](char c) { return c == 0; });
}

// Reads the central directory only: every entry is checked before a byte is extracted.
RestoreResult planEntries(unzFile unz, std::vector<PlannedEntry>& plan) {
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(unz, &global) != UNZ_OK)
        return failure(RestoreError::ArchiveUnreadable, QStringLiteral("directory"));
    if (global.number_entry == 0) return failure(RestoreError::EmptyArchive, {});
    QSet<QString> seen;
    int rc = unzGoToFirstFile(unz);
    while (rc == UNZ_OK) {
        zipentries::EntryInfo info;
        if (!zipentries::currentEntry(unz, &info))
            return failure(RestoreError::ArchiveUnreadable, QStringLiteral("entry header"));
        const std::optional<QString> path = safeEntryPath(info.name);
        // The rejected name may hold control bytes or invalid UTF-8, so it is percent-encoded for
        // the message; slashes stay readable.
        if (!path) return failure(RestoreError::UnsafeEntryName, QString::fromUtf8(info.name.toPercentEncoding("/")));
        // This compares exact names. Two names that differ here but mean one file on disk, such as
        // "A" and "a" on a case-folding file system, are caught in writeEntry when the second file
        // is created.
        if (seen.contains(*path)) return failure(RestoreError::DuplicateEntry, *path);
        seen.insert(*path);
        // The upper 16 bits of the external attributes carry the Unix mode. Tools that record no
        // mode leave them zero, so type 0 is accepted and the entry's name decides whether it is a
        // folder.
        const uLong type = (info.externalAttributes >> 16) & fileTypeMask;
        if (type != 0 && type != regularFileType && type != folderType)
            return failure(RestoreError::UnsupportedEntry, *path + QStringLiteral(": not a plain file"));
        if ((info.flag & encryptedFlag) != 0)
            return failure(RestoreError::UnsupportedEntry, *path + QStringLiteral(": encrypted"));
        if (info.outOfReach)
            return failure(RestoreError::UnsupportedEntry,
                           *path + QStringLiteral(": lies past 4 GiB of compressed data"));
        PlannedEntry entry;
        entry.path = *path;
        entry.folder = isFolderEntryName(info.name) || type == folderType;
        // A folder must claim no data, whatever its method, because extract makes the folder and
        // reads nothing. A file must be stored (method 0) or deflated.
        if (entry.folder ? info.uncompressedSize != 0 : (info.method != 0 && info.method != Z_DEFLATED))
            return failure(RestoreError::UnsupportedEntry, *path + QStringLiteral(": method %1").arg(info.method));
        entry.info = info;
        // Remembered so that extract can jump straight to the entry after the plan was pruned and
        // its paths shortened.
        if (unzGetFilePos64(unz, &entry.position) != UNZ_OK) return failure(RestoreError::ArchiveUnreadable, *path);
        plan.push_back(entry);
        rc = unzGoToNextFile(unz);
    }
    // Leaving the loop with any other code means the directory broke off, and a partial plan would
    // restore a partial folder without notice.
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        return failure(RestoreError::ArchiveUnreadable, QStringLiteral("directory ends early"));
    return {};
}

// An archive made by zipping the data folder itself holds "sqlite/qarn_Case_data.db"; its one top
// folder is dropped so that the files land in the data folder.
void stripCommonTopFolder(std::vector<PlannedEntry>& plan) {
    // A database already at the root settles the layout, so even an archive with just one other
    // folder keeps that folder.
    const QString database = databaseFileName;
    if (std::any_of(plan.begin(), plan.end(), [&](const PlannedEntry& e) { return !e.folder && e.path == database; }))
        return;
    // Relies on a plan with at least one entry; planEntries refuses an archive that counts none.
    // For "sqlite/qarn_Case_data.db" top becomes "sqlite/", slash included, so that "sqlite2/x"
    // does not count as lying under it.
    const QString top = plan.front().path.section(QLatin1Char('/'), 0, 0) + QLatin1Char('/');
    const bool allUnder = std::all_of(plan.begin(), plan.end(), [&](const PlannedEntry& e) {
        return e.path.startsWith(top) || (e.folder && e.path + QLatin1Char('/') == top);
    });
    const bool holdsDatabase = std::any_of(
        plan.begin(), plan.end(), [&](const PlannedEntry& e) { return !e.folder && e.path == top + database; });
    // When either condition fails the plan stays as it is, and restoreArchive then reports the
    // database as missing.
    if (!allUnder || !holdsDatabase) return;
    // This drops the entry for the top folder itself, whose path "sqlite" lacks the slash. It has
    // to go before the loop below, which cuts top.size() characters from each path: "sqlite/a/b"
    // becomes "a/b".
    plan.erase(std::remove_if(plan.begin(), plan.end(), [&](const PlannedEntry& e) { return !e.path.startsWith(top); }),
               plan.end());
    for (PlannedEntry& entry : plan) entry.path.remove(0, top.size());
}

// Writes planned entries below one root folder. One instance must serve the whole archive, because
// the byte count, the write budget and the list of folders run on from entry to entry. It keeps a
// reference to the options, which must outlive it.
class Extractor {
public:
    Extractor(unzFile unz, const QString& root, const RestoreOptions& options, qint64 limit, qint64 claimedTotal)
        : unz_(unz),
          root_(root),
          options_(options),
          limit_(limit),
          claimedTotal_(claimedTotal),
          writeBudget_(options.failWriteAfterBytes),
          buffer_(static_cast<size_t>(bufferBytes)) {
        // The root is listed first, ahead of the folders made in it, which puts it last when the
        // caller reverses the list for syncing.
        folders_.append(root);
    }

    RestoreResult extract(const PlannedEntry& entry) {
        const QString target = root_ + QLatin1Char('/') + entry.path;
        // Parent folders are made for files too, since an archive need not hold entries for its
        // folders.
        if (!makeFolders(entry.folder ? target : QFileInfo(target).path()))
            return failure(RestoreError::WriteFailed, target + QStringLiteral(": ") + fs::lastError());
        if (entry.folder) return {};
        if (unzGoToFilePos64(unz_, &entry.position) != UNZ_OK || !reader_.open(unz_, entry.info))
            return failure(RestoreError::CorruptEntry, entry.path);
        return writeEntry(entry, target);
    }

    // Every folder made, so that their entries can be synced before the swap.
    const QStringList& folders() const { return folders_; }
    // Counts the bytes of all entries so far, zeros left as holes included; it becomes the
    // result's bytesOut.
    qint64 produced() const { return produced_; }

private:
    // Works upwards until it meets a folder that exists, at the latest the root, then makes the
    // missing ones on the way back. Thus a parent enters folders_ before its children, an order
    // the syncing depends on.
    bool makeFolders(const QString& path) {
        if (QFileInfo(path).isDir()) return true;
        if (!makeFolders(QFileInfo(path).path())) return false;
        if (!QDir().mkdir(path)) {
            // Qt's mkdir returns just a bool, so errno is set here to give the caller's message a
            // definite cause. One way to get here is an archive with a file "a" and an entry
            // "a/b".
            errno = EEXIST;
            return false;
        }
        folders_.append(path);
        return true;
    }

    RestoreResult writeEntry(const PlannedEntry& entry, const QString& target) {
        // A name that exists already is a duplicate the file system folds (case, normalization).
        fs::UniqueFd file = fs::createExclusive(target);
        if (!file.valid()) {
            if (errno == EEXIST) return failure(RestoreError::DuplicateEntry, entry.path);
            return failure(RestoreError::WriteFailed, target + QStringLiteral(": ") + fs::lastError());
        }
        qint64 size = 0;
        bool endsInHole = false;
        for (;;) {
            const qint64 n = reader_.read(buffer_.data(), bufferBytes);
            if (n < 0) return failure(RestoreError::CorruptEntry, entry.path + QStringLiteral(": data error"));
            if (n == 0) break;
            // Counted as produced, whatever the header claimed.
            produced_ += n;
            size += n;
            // Tested before the chunk is written, and against the total of all entries, so many
            // small entries meet the same limit as a single large one.
            if (produced_ > limit_) return failure(RestoreError::TooLarge, entry.path);
            // Runs of zeros become holes: free pages cost no disk, and a damaged size claim no time.
            if (allZero(buffer_.data(), n)) {
                if (fs::seek(file.get(), n, SEEK_CUR) < 0)
                    return failure(RestoreError::WriteFailed, target + QStringLiteral(": ") + fs::lastError());
                endsInHole = true;
            } else {
                if (!writeWithinBudget(file.get(), n))
                    return failure(RestoreError::WriteFailed, target + QStringLiteral(": ") + fs::lastError());
                endsInHole = false;
            }
            if (options_.progress && !options_.progress(Step::Extract, produced_, claimedTotal_))
                return failure(RestoreError::Cancelled, {});
        }
        // The CRC can be judged once the data has been read to its end, so a damaged entry is
        // already on disk at this point; the failure makes the caller discard the whole fresh
        // folder.
        if (!reader_.close())
            return failure(RestoreError::CorruptEntry, entry.path + QStringLiteral(": CRC or size differs"));
        // Seeking past the end does not lengthen a file. With one data chunk followed by one chunk
        // of zeros, the file would stay one chunk long without the truncate to size. Syncing comes
        // after it, so that the final length is made durable as well.
        if ((endsInHole && !fs::truncate(file.get(), size)) || !fs::syncFile(file.get()) || !file.close())
            return failure(RestoreError::WriteFailed, target + QStringLiteral(": ") + fs::lastError());
        return {};
    }

    // With a budget of 100 and n = 150, 100 bytes are written and the call fails with EIO, like a
    // disk giving out mid-write. A chunk that exactly uses up the budget succeeds, and the next
    // one fails. A negative budget skips both branches.
    bool writeWithinBudget(int fd, qint64 n) {
        if (writeBudget_ >= 0 && n > writeBudget_) {
            fs::writeAll(fd, buffer_.data(), writeBudget_);
            writeBudget_ = 0;
            errno = EIO;
            return false;
        }
        if (writeBudget_ >= 0) writeBudget_ -= n;
        return fs::writeAll(fd, buffer_.data(), n);
    }

    unzFile unz_;
    QString root_;
    const RestoreOptions& options_;
    qint64 limit_;
    qint64 claimedTotal_;
    qint64 writeBudget_;
    qint64 produced_ = 0;
    std::vector<char> buffer_;
    zipentries::EntryReader reader_;
    QStringList folders_;
};

// "<name>.replaced-yyyyMMdd-HHmmss[-n]" in the order made: by time, then by n.
std::pair<QString, int> asideOrder(const QString& folder, const QString& name) {
    // The stamp takes 15 characters and a dash follows it, so a counter starts at index 16. A name
    // without one counts as 0 and sorts before "-2", the first that freeName appends. Comparing
    // the counter as a number puts "-10" after "-9".
    const QString rest = folder.mid(replacedPrefix(name).size());
    const QString stamp = rest.left(15);
    return {stamp, rest.size() > 16 ? rest.mid(16).toInt() : 0};
}

// minizip will not open an archive of no entries: just the end record, with perhaps a comment.
bool isEmptyZip(const QString& path) {
    constexpr qint64 endRecordBytes = 22;
    QFile file(path);
    // The end record's comment length is a 16-bit field, so an empty archive has between 22 and 22
    // + 65535 bytes.
    if (file.size() < endRecordBytes || file.size() > endRecordBytes + 0xFFFF || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray record = file.read(endRecordBytes);
    // The signature must stand at the very start of the file, meaning no entry precedes it. Bytes
    // 10 and 11 hold the total number of entries.
    return record.size() == endRecordBytes && record.startsWith(QByteArrayLiteral("PK\x05\x06")) && record[10] == 0 &&
           record[11] == 0;
}

// Qt 6.4 cannot make the user's trash when the data folder above it is missing, and then moves the
// item into "files" under the working folder. The folder is made first; a trash path that is still
// not absolute is put back and reported as no trash, so the caller keeps the item where it knows.
bool moveToUserTrash(const QString& path) {
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash)) return false;
    if (QFileInfo(inTrash).isAbsolute()) return true;
    const QFileInfo strayed(QDir::current().absoluteFilePath(inTrash));
    QDir().rename(strayed.absoluteFilePath(), path);
    QFile::remove(QDir::current().absoluteFilePath(QStringLiteral("info/")) + strayed.fileName() +
                  QStringLiteral(".trashinfo"));
    // rmdir removes empty folders only, so a "files" or "info" folder with other contents in it
    // survives.
    for (const char* folder : {"files", "info"}) QDir::current().rmdir(QString::fromLatin1(folder));
    return false;
}

// Tries base, then base-2, base-3 and so on. The extra link test is needed because exists()
// follows links and reports a dangling one as absent.
QString freeName(const QString& base) {
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

}  // namespace

// Until the swap the data folder is not touched, so each earlier return needs no undoing beyond
// the removal of the fresh folder. Once the swap is done the result is a success, even if the
// replaced folder could not be trashed.
RestoreResult restoreArchive(const QString& archivePath, const QString& dataDir, const RestoreOptions& options) {
    const auto step = [&](Step s) {
        if (options.atStep) options.atStep(s);
    };
    const QFileInfo data(dataDir);
    const QString dataPath = data.absoluteFilePath();
    const QString parent = data.absolutePath();
    const QString name = data.fileName();
    // A path with a trailing slash has an empty file name, as the root has; without a name there
    // are no sibling names to build.
    if (name.isEmpty() || parent == dataPath)
        return failure(RestoreError::WriteFailed, dataDir + QStringLiteral(": not a folder's path"));
    const QFileInfo archiveInfo(archivePath);
    if (!archiveInfo.isFile()) return failure(RestoreError::ArchiveUnreadable, archivePath);

    // Declared before the handle so that it is destroyed after it; its failed flag is also read
    // once the handle has been closed.
    zipfiles::Channel channel;
    zipfiles::UnzHandle unz = zipfiles::openUnzip(archivePath, channel);
    if (!unz && isEmptyZip(archivePath)) return failure(RestoreError::EmptyArchive, archivePath);
    if (!unz)
        return failure(RestoreError::ArchiveUnreadable,
                       archivePath + QStringLiteral(": no ZIP directory ") + channel.error);
    std::vector<PlannedEntry> plan;
    RestoreResult planned = planEntries(unz.get(), plan);
    if (!planned.ok()) return planned;
    stripCommonTopFolder(plan);
    const QString database = databaseFileName;
    if (std::none_of(plan.begin(), plan.end(), [&](const PlannedEntry& e) { return !e.folder && e.path == database; }))
        return failure(RestoreError::DatabaseMissing, archivePath);

    // An archive of 10 MB with the default factor of 100 may produce 1000 MB, or 600 MB if that is
    // all the space free. A negative free size leaves the factor as the sole limit.
    qint64 limit = options.maxExpansion * archiveInfo.size();
    const qint64 available = fs::freeBytes(parent);
    if (available >= 0) limit = std::min(limit, available);
    qint64 claimedTotal = 0;
    for (const PlannedEntry& entry : plan)
        claimedTotal += static_cast<qint64>(std::min<quint64>(entry.info.uncompressedSize, quint64(1) << 62));
    // Refuses early what the headers admit to. Headers can claim too little, so Extractor also
    // counts the bytes really produced against the same limit.
    if (claimedTotal > limit)
        return failure(RestoreError::TooLarge, QStringLiteral("%1 bytes claimed").arg(claimedTotal));

    // Placed in the data folder's parent so that the swap can be a rename and not a copy.
    // Returning before release() discards the folder with whatever was extracted.
    RemovedOnExit fresh(parent + QLatin1Char('/') + restorePrefix(name) + randomSuffix());
    if (!QDir().mkdir(fresh.path())) return failure(RestoreError::WriteFailed, fresh.path());
    step(Step::Extract);
    Extractor extractor(unz.get(), fresh.path(), options, limit, claimedTotal);
    for (const PlannedEntry& entry : plan) {
        RestoreResult extracted = extractor.extract(entry);
        if (!extracted.ok()) return extracted;
    }
    // Closed by hand, not by the handle's destructor, because the result of closing and any read
    // failure noted in the channel still decide whether the extraction counts.
    if (unzClose(unz.release()) != UNZ_OK || channel.failed)
        return failure(RestoreError::ArchiveUnreadable, channel.error);

    step(Step::CheckDatabase);
    QString error;
    const QString extracted = fresh.path() + QLatin1Char('/') + database;
    if (!isSoundCaseDatabase(extracted, &error)) return failure(RestoreError::NotOurDatabase, error);
    // Runs after the integrity check, so the callback gets a database that has already passed it.
    if (options.databaseRefusal) {
        error = options.databaseRefusal(extracted);
        if (!error.isEmpty()) return failure(RestoreError::NotOurDatabase, error);
    }
    // Deepest folders first, so that each folder's own entry is durable after its contents.
    QStringList folders = extractor.folders();
    // Folders were listed parents first: root, a, a/b is synced as a/b, a, root.
    std::reverse(folders.begin(), folders.end());
    for (const QString& folder : folders) {
        if (!fs::syncFolder(folder))
            return failure(RestoreError::WriteFailed, folder + QStringLiteral(": ") + fs::lastError());
    }

    step(Step::Swap);
    RestoreResult result;
    result.bytesOut = extractor.produced();
    const QString aside = freeName(parent + QLatin1Char('/') + replacedPrefix(name) +
                                   currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // A dangling link at the data path counts as present and goes through the swap below, since
    // exists() alone would call it missing.
    if (!QFileInfo::exists(dataPath) && !data.isSymLink()) {
        if (!fs::renameNoReplace(fresh.path(), dataPath))
            return failure(RestoreError::SwapFailed, dataPath + QStringLiteral(": ") + fs::lastError());
        fresh.release();
        fs::syncFolder(parent);
        return result;
    }
    // Where the replaced data ends up before it goes to the trash.
    QString replaced = aside;
    // When the exchange is unavailable or fails, control falls through to the two renames.
    if (!options.twoRenameSwap && fs::exchangePaths(fresh.path(), dataPath)) {
        // The fresh path now holds the old data, which must not be removed as a failed extraction.
        replaced = fresh.path();
        fresh.release();
        if (fs::renameNoReplace(replaced, aside)) replaced = aside;
    } else {
        if (!fs::renameNoReplace(dataPath, aside))
            return failure(RestoreError::SwapFailed, dataPath + QStringLiteral(": ") + fs::lastError());
        if (!fs::renameNoReplace(fresh.path(), dataPath)) {
            // Saved before the old folder is moved back, because that rename may overwrite the
            // error. The fresh folder has not been released here and is still removed on return.
            const QString why = fs::lastError();
            fs::renameNoReplace(aside, dataPath);
            return failure(RestoreError::SwapFailed, dataPath + QStringLiteral(": ") + why);
        }
        fresh.release();
    }
    // From here the new data is in place: a folder that will not sync is no reason to report failure.
    fs::syncFolder(parent);

    step(Step::Dispose);
    const bool trashed = options.moveToTrash ? options.moveToTrash(replaced) : moveToUserTrash(replaced);
    // Tells the caller where the old data remains; the field stays unset when the trash took it.
    if (!trashed) result.replacedFolder = replaced;
    fs::syncFolder(parent);
    return result;
}

// Must not run while a restore of the same data folder is under way, as that run's fresh folder
// would be removed like any leftover.
bool recoverInterruptedRestore(const QString& dataDir) {
    const QFileInfo data(dataDir);
    const QString dataPath = data.absoluteFilePath();
    const QString name = data.fileName();
    QDir parent(data.absolutePath());
    bool recovered = true;
    const QDir::Filters filters = QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot;
    const QStringList leftovers = parent.entryList({restorePrefix(name) + QLatin1Char('*')}, filters);
    for (const QString& left : leftovers) {
        if (!fs::removeTree(parent.filePath(left))) recovered = false;
    }
    QStringList asides = parent.entryList({replacedPrefix(name) + QLatin1Char('*')}, filters);
    // With a data folder in place, the asides are left alone: they are replaced data that a
    // finished swap has yet to dispose of or that found no trash.
    if (!QFileInfo::exists(dataPath) && !data.isSymLink() && !asides.isEmpty()) {
        // The newest aside folder is the one the interrupted swap made; older ones are kept data.
        std::sort(asides.begin(), asides.end(),
                  [&](const QString& a, const QString& b) { return asideOrder(a, name) < asideOrder(b, name); });
        if (!fs::renameNoReplace(parent.filePath(asides.last()), dataPath)) recovered = false;
    }
    // Only a folder something happened in has anything to make durable: what was just removed or
    // renamed, or the swap of a restore cut off before it disposed of the replaced data. Every start
    // passes here, and syncing an untouched folder would make it wait on the disk.
    if (!leftovers.isEmpty() || !asides.isEmpty()) fs::syncFolder(parent.absolutePath());
    return recovered;
}

}  // namespace qarn::archive
