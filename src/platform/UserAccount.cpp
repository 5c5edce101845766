/*
 * Asks the system for the account's name and prefers the desktop folder only when it exists on
 * disk.
 */
#include "platform/UserAccount.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace qarn {

QString accountName() {
    QString name;
#ifdef Q_OS_WIN
    wchar_t buffer[257];
    DWORD size = 257;
    // On success size counts the closing null: a five-letter name gives 6, so 5 characters are
    // converted.
    if (GetUserNameW(buffer, &size) && size > 0) name = QString::fromWCharArray(buffer, static_cast<int>(size) - 1);
#else
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no limit to report.
    if (bufferSize <= 0) bufferSize = 16384;
    std::vector<char> buffer(static_cast<std::size_t>(bufferSize));
    passwd entry{};
    passwd* found = nullptr;
    // A result of 0 also covers "no such account", which leaves found null.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        name = QString::fromLocal8Bit(found->pw_name);
#endif
    return name;
}

QString desktopOrHomeFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir()) return desktop;
    return QDir::homePath();
}

}  // namespace qarn
