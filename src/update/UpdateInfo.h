#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace qarn {

// The program's own version number: the last number of its version 1.0.1.x, compiled in from CMake.
inline constexpr int programVersion = QARN_PROGRAM_VERSION;

// A version has at most nine digits; anything longer is a broken or hostile file, not a version.
inline constexpr int maxVersion = 999999999;

// What the update server offers: the file's [升级信息] 升级版本, 下载地址 and 更新说明.
struct UpdateInfo {
    int version = 0;
    QUrl downloadAddress;  // as written; may be empty or of any scheme
    QString notes;         // plain text; never to be shown as HTML
};

// A version is the number a text begins with: an optional sign and ASCII digits, whatever follows
// them ("5.0" is 5, "-1" is -1). A text that begins with no number ("", "a5", " 5") or with more
// than nine digits ("99999999999999") is no version.
std::optional<int> parseVersion(const QString& text);

// Reads the downloaded update information the way the settings file is read (GBK, or UTF-8
// after a byte-order mark). No value when its version is missing or no version. The notes are
// one INI line, so the two characters "\n" in them stand for a line break.
std::optional<UpdateInfo> parseUpdateInfo(const QByteArray& bytes);

// Whether the offered version is above the one installed.
bool isNewer(int offered, int currentVersion = programVersion);

// Only web pages are opened in the browser; a file, a program or any other scheme is not.
bool isDownloadPageAddress(const QUrl& address);

}  // namespace qarn
