#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdio>

// The few file-system calls that keep archives and the data folder safe across crashes, over the
// system's own API (this source is POSIX; another system gets its own source with these functions).
namespace qarn::archive::fs {

// A file descriptor closed when it goes out of scope.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    // Closes now and reports whether the close succeeded (a deferred write error shows here).
    bool close();

private:
    int fd_ = -1;
};

// Path bytes as the file system takes them.
inline QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

// The system's message for the last failed call.
QString lastError();

UniqueFd openForReading(const QString& path);
// Creates a new file; fails when anything exists at path.
UniqueFd createExclusive(const QString& path);

// Creates a new file and holds an exclusive lock on it (flock) until every descriptor of this opening
// is closed, which the system does for a process that dies. Fails when anything exists at path, and
// when a clean-up removed the new file before the lock was taken.
UniqueFd createLocked(const QString& path);
// A second descriptor of the same opening, sharing its lock; invalid on failure.
UniqueFd duplicate(const UniqueFd& fd);
// Removes the file at path unless a process holds a lock on it; true when it was removed.
bool removeUnlessLocked(const QString& path);

// Writes all of data; false on any error.
bool writeAll(int fd, const char* data, qint64 size);
// Reads up to size bytes, retrying after interruptions; -1 on error, 0 at the end.
qint64 readSome(int fd, char* data, qint64 size);

// Moves the file position; whence is SEEK_SET, SEEK_CUR or SEEK_END. The new position, or -1.
qint64 seek(int fd, qint64 offset, int whence);
// Sets a file's size; a file grown this way reads as zeros and takes no disk (a hole).
bool truncate(int fd, qint64 size);

bool syncFile(int fd);
// Makes a folder's entries (a rename, a new file) durable.
bool syncFolder(const QString& path);

// Renames, replacing a file at to atomically.
bool renameReplacing(const QString& from, const QString& to);
// Renames, failing when anything exists at to.
bool renameNoReplace(const QString& from, const QString& to);
// Swaps two paths atomically; false (with errno-based message) where the system or the file
// system has no such call.
bool exchangePaths(const QString& a, const QString& b);

// Bytes the current user may still write on the file system holding path; -1 when unknown.
qint64 freeBytes(const QString& path);

// Removes a file or folder tree; links are removed, not followed.
bool removeTree(const QString& path);

}  // namespace qarn::archive::fs
