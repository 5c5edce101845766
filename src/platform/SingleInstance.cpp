#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#else
#include <QLockFile>
#endif

namespace qarn {
namespace {
std::function<bool(const QString&)>& testHandler() {
    static std::function<bool(const QString&)> handler;
    return handler;
}

QString lockFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::tempPath();
    return folder;
}
}  // namespace

bool claimSingleInstance(const QString& name) {
    if (testHandler()) return testHandler()(name);
    const QString path = lockFolder() + QLatin1Char('/') + name + QStringLiteral(".lock");
#ifdef Q_OS_UNIX
    // Close-on-exec: a program we start (the upgrader, a restart) must not inherit the lock.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;  // no place for a lock: run rather than refuse
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool heldByAnother = errno == EWOULDBLOCK;
        ::close(fd);
        return !heldByAnother;
    }
    // The descriptor stays open, and the lock held, until the process ends.
    return true;
#else
    static QLockFile lock(path);
    lock.setStaleLockTime(0);
    return lock.tryLock(0);
#endif
}

void setSingleInstanceForTesting(std::function<bool(const QString&)> handler) {
    testHandler() = std::move(handler);
}

}  // namespace qarn
