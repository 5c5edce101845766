/*
 * Turns the raw bytes of an entry name into a relative path or refuses them, without repairing
 * anything but one trailing slash.
 */
#include "archive/ArchiveEntries.h"

#include <QList>
#include <QStringDecoder>

namespace qarn::archive {

std::optional<QString> safeEntryPath(const QByteArray& name) {
    QByteArray path = name;
    // One slash goes, no more: "a//" becomes "a/", whose empty last component is refused below.
    if (path.endsWith('/')) path.chop(1);
    if (path.isEmpty()) return std::nullopt;
    for (const char c : path) {
        // Backslashes and ':' are separators or drive letters on Windows; control bytes name nothing sane.
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':' || c == 0x7f) return std::nullopt;
    }
    for (const QByteArray& component : path.split('/')) {
        if (component.isEmpty() || component == "." || component == "..") return std::nullopt;
    }
    // ConvertInitialBom keeps a leading byte order mark as a character, so that names differing in
    // it stay different.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8.decode(path);
    if (utf8.hasError()) return std::nullopt;
    return text;
}

}  // namespace qarn::archive
