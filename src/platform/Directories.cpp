/*
 * Builds a directory path from the top down, one mkdir per level, and judges success only by what
 * exists at the end.
 */
#include "platform/Directories.h"

#include <QDir>
#include <QFileInfo>

namespace qarn {
namespace {
bool isSeparator(QChar c) {
#ifdef Q_OS_WIN
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
#else
    return c == QLatin1Char('/');
#endif
}
}  // namespace

bool ensureDirectory(const QString& path) {
    if (path.size() < 3) return QFileInfo(path).isDir();
    QDir root;
    bool firstSeparator = true;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isSeparator(path.at(i))) continue;
        // The first separator ends the root or drive, so for "/a/b/c" the calls are "/a", "/a/b"
        // and finally the whole path.
        if (firstSeparator) {
            firstSeparator = false;
            continue;
        }
        root.mkdir(path.left(i));
    }
    root.mkdir(path);
    return QFileInfo(path).isDir();
}

}  // namespace qarn
