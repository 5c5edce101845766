/*
 * Passes each desktop request to Qt, or to the test handler as a ShellRequest while one is
 * installed.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>

namespace qarn {
namespace {
std::function<bool(const ShellRequest&)>& testHandler() {
    static std::function<bool(const ShellRequest&)> handler;
    return handler;
}
}  // namespace

bool shellOpenUrl(const QUrl& url) {
    // The handler's answer becomes the caller's result, so tests can play out failures too.
    if (testHandler()) return testHandler()({ShellRequest::Kind::OpenUrl, url.toString(), {}});
    return QDesktopServices::openUrl(url);
}

bool shellStartDetached(const QString& program, const QStringList& arguments) {
    if (testHandler()) return testHandler()({ShellRequest::Kind::StartDetached, program, arguments});
    return QProcess::startDetached(program, arguments);
}

bool shellMoveToTrash(const QString& path) {
    if (testHandler()) return testHandler()({ShellRequest::Kind::MoveToTrash, path, {}});
    return QFile::moveToTrash(path);
}

// An empty function makes the three calls reach the real desktop again.
void setShellForTesting(std::function<bool(const ShellRequest&)> handler) { testHandler() = std::move(handler); }

}  // namespace qarn
