#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qarn::archive {

// Longest name a ZIP header can hold.
inline constexpr qsizetype maxEntryNameBytes = 65535;

// An entry name read from an archive, checked for use as a path inside the extraction folder:
// UTF-8, relative, '/'-separated, no empty, "." or ".." component, no backslash, ':' or control
// byte. Returns the components joined by '/' without a trailing '/', or nothing when refused.
std::optional<QString> safeEntryPath(const QByteArray& name);

// Whether the name marks a folder entry.
inline bool isFolderEntryName(const QByteArray& name) {
    return name.endsWith('/');
}

}  // namespace qarn::archive
