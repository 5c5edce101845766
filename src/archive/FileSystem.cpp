/*
 * Wraps the system's descriptor, lock and rename calls so that failure comes back as a return
 * value, with errno left for lastError to read before another call changes it. Locked files rest
 * on an agreement between two functions: createLocked makes a file and then locks it, while
 * removeUnlessLocked deletes a file after winning the same lock. Both compare the descriptor with
 * the path once they hold the lock, because the name may have been removed or reused in between.
 */
#include "archive/FileSystem.h"

#include "platform/DurableFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QStorageInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qarn::archive::fs {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Without this check, moving an object into itself would close its descriptor and leave -1.
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    close();
}

int UniqueFd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool UniqueFd::close() {
    if (fd_ < 0) return true;
    // POSIX leaves the descriptor closed even when close fails, so it is never retried.
    const bool closed = ::close(fd_) == 0;
    // Forgotten at once, so the destructor can't close the number again after the system has given
    // it to another file.
    fd_ = -1;
    return closed;
}

QString lastError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

UniqueFd openForReading(const QString& path) {
    return UniqueFd(::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC));
}

UniqueFd createExclusive(const QString& path) {
    return UniqueFd(::open(nativePath(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
}

namespace {

int lockFile(int fd, int operation) {
    for (;;) {
        const int result = ::flock(fd, operation);
        if (result == 0 || errno != EINTR) return result;
    }
}

// Whether the descriptor still is the file at path (and not one removed, or made anew, meanwhile).
bool isFileAt(int fd, const QString& path) {
    struct stat opened {};
    struct stat named {};
    // Device and inode together identify a file. lstat doesn't follow links, so a symbolic link
    // put at path counts as a different file.
    return ::fstat(fd, &opened) == 0 && ::lstat(nativePath(path).constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

UniqueFd createLocked(const QString& path) {
    UniqueFd fd = createExclusive(path);
    if (!fd.valid()) return fd;
    // A clean-up may lock the new file for a moment; it removes it only when it got the lock first.
    if (lockFile(fd.get(), LOCK_EX) != 0) return UniqueFd();
    // flock locks the opened file, not its name. If a clean-up unlinked the file first, the lock
    // is still granted here, but on a file that path no longer leads to.
    if (!isFileAt(fd.get(), path)) {
        errno = ENOENT;
        return UniqueFd();
    }
    return fd;
}

UniqueFd duplicate(const UniqueFd& fd) {
    return UniqueFd(fd.valid() ? ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0) : -1);
}

bool removeUnlessLocked(const QString& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO, and O_NOFOLLOW refuses a link instead of
    // locking its target.
    UniqueFd fd(::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid() || lockFile(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
    // The lock lasts until fd goes out of scope, after the unlink, so a creator waiting in
    // createLocked gets it only once the name is gone.
    return isFileAt(fd.get(), path) && ::unlink(nativePath(path).constData()) == 0;
}

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take fewer bytes than asked: of 10 bytes with 4 taken, the next round offers
        // the remaining 6.
        data += n;
        size -= n;
    }
    return true;
}

qint64 readSome(int fd, char* data, qint64 size) {
    for (;;) {
        const ssize_t n = ::read(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

qint64 seek(int fd, qint64 offset, int whence) {
    return ::lseek(fd, static_cast<off_t>(offset), whence);
}

bool truncate(int fd, qint64 size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool syncFile(int fd) {
    return durable::syncFile(fd);
}

bool syncFolder(const QString& path) {
    return durable::syncFolder(path);
}

bool renameReplacing(const QString& from, const QString& to) {
    return std::rename(nativePath(from).constData(), nativePath(to).constData()) == 0;
}

bool renameNoReplace(const QString& from, const QString& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, nativePath(from).constData(), AT_FDCWD, nativePath(to).constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    // These two codes mean the kernel or the file system lacks the flag, so the two-step way below
    // is tried; another error, such as EEXIST, is the final answer.
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // Without the flag the check and the rename are two steps; only our own code names these folders.
    struct stat existing {};
    if (::lstat(nativePath(to).constData(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    return renameReplacing(from, to);
}

bool exchangePaths(const QString& a, const QString& b) {
#ifdef RENAME_EXCHANGE
    return ::renameat2(AT_FDCWD, nativePath(a).constData(), AT_FDCWD, nativePath(b).constData(), RENAME_EXCHANGE) == 0;
#else
    errno = ENOSYS;
    return false;
#endif
}

qint64 freeBytes(const QString& path) {
    QStorageInfo storage(path);
    if (!storage.isValid()) return -1;
    storage.refresh();
    return storage.bytesAvailable();
}

bool removeTree(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so the link itself is asked about
    // too. A path already gone counts as removed.
    if (!info.exists() && !info.isSymLink()) return true;
    if (info.isDir() && !info.isSymLink()) return QDir(path).removeRecursively();
    return QFile::remove(path);
}

}  // namespace qarn::archive::fs
