#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace qarn {

// What the shell is asked to do; tests read these instead of opening anything.
struct ShellRequest {
    enum class Kind { OpenUrl, StartDetached, MoveToTrash };
    Kind kind;
    QString target;  // URL text, program path or file path
    QStringList arguments;
};

// Opens a folder, document or web address with the system's default handler.
bool shellOpenUrl(const QUrl& url);
// Starts another program without waiting; arguments are passed as a list, never as a command line.
bool shellStartDetached(const QString& program, const QStringList& arguments = {});
// Moves a file or folder to the desktop's trash.
bool shellMoveToTrash(const QString& path);

// Tests install a handler that records each request and answers it.
void setShellForTesting(std::function<bool(const ShellRequest&)> handler);

}  // namespace qarn
