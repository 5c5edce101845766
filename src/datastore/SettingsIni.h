#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace qarn {

// The content of an INI file in Windows profile style, kept as its raw lines: a change
// re-encodes only the line it touches, so every other byte stays as it was, bytes that
// are no valid text included. Lines are decoded only to be matched. A file that starts
// with a UTF-8 byte-order mark, or is valid UTF-8 with some non-ASCII text, is read and
// written as UTF-8 (keeping the mark or its absence), any other as GBK (GB18030). Lines end
// in CRLF, LF or a lone CR; added lines take the file's first line end (CRLF in a new file).
class SettingsIni {
public:
    static constexpr int maxValueBytes = 10239;

    static SettingsIni fromBytes(const QByteArray& bytes);
    QByteArray toBytes() const;

    // The value of the first matching key in the first matching section, up to
    // maxValueBytes bytes; empty when the section or the key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;
    // Replaces the value of that key, or adds the key (and the section) where missing.
    // False for a name or value that could not be read back as written (a line break,
    // a key with "=", an empty name).
    bool setValue(const QString& section, const QString& key, const QString& value);

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        QByteArray content;  // without the line ending
        QByteArray ending;   // "\r\n", "\n", "\r" or, for a last line without one, empty
        Kind kind = Kind::Other;
        QString name;           // section or key name, trimmed
        qsizetype valueAt = 0;  // for a key: where its value starts in content
    };

    QString decode(const QByteArray& bytes) const;
    QByteArray encode(const QString& text) const;
    Line parsed(QByteArray content, QByteArray ending) const;
    qsizetype findSection(const QString& section) const;
    qsizetype sectionEnd(qsizetype sectionLine) const;

    bool utf8_ = false;
    bool utf8Mark_ = false;
    QByteArray newLine_ = "\r\n";
    QList<Line> lines_;
};

}  // namespace qarn
