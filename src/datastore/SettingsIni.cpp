#include "datastore/SettingsIni.h"

#include "text/GbkText.h"

#include <QStringDecoder>
#include <algorithm>
#include <utility>

namespace qarn {

namespace {

const QByteArray utf8Mark("\xEF\xBB\xBF");

// The blanks the profile functions trim; only ASCII ones, so that an ideographic space
// typed at the start of a value stays part of it.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
}
bool isBlank(QChar c) {
    return c.unicode() < 0x80 && isBlank(char(c.unicode()));
}

QString trimmed(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

QByteArray trimmed(const QByteArray& bytes) {
    // Blanks are below 0x30, so they are never part of a GBK or UTF-8 character.
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlank(bytes[begin])) ++begin;
    while (end > begin && isBlank(bytes[end - 1])) --end;
    return bytes.mid(begin, end - begin);
}

// The profile functions drop one pair of matching quotes around a value.
QByteArray withoutQuotes(const QByteArray& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

QByteArray cutUtf8Bytes(const QByteArray& bytes, int maxBytes) {
    if (bytes.size() <= maxBytes) return bytes;
    qsizetype end = maxBytes;
    // Step back over continuation bytes to the start of the character that does not fit.
    for (int step = 0; step < 3 && end > 0 && (uchar(bytes[end]) & 0xC0) == 0x80; ++step) --end;
    return bytes.left(end);
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

bool isUtf8WithNonAscii(const QByteArray& bytes) {
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
    if (ascii) return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

}  // namespace

SettingsIni SettingsIni::fromBytes(const QByteArray& bytes) {
    SettingsIni ini;
    qsizetype at = 0;
    if (bytes.startsWith(utf8Mark)) {
        ini.utf8_ = true;
        ini.utf8Mark_ = true;
        at = utf8Mark.size();
    } else {
        // An editor may save the file as UTF-8 without a mark. Chinese GBK text is practically
        // never valid UTF-8, while UTF-8 read as GBK would turn every key into something else.
        ini.utf8_ = isUtf8WithNonAscii(bytes);
    }
    // CR and LF are below every GBK trail byte and never part of a UTF-8 sequence, so
    // splitting the raw bytes at them is safe; brackets and "=" are looked for only in the
    // decoded line. CRLF, LF and a lone CR each end a line.
    QByteArray firstEnding;
    while (at < bytes.size()) {
        qsizetype end = at;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        if (end == bytes.size()) {
            ini.lines_.append(ini.parsed(bytes.mid(at), {}));
            break;
        }
        const qsizetype endingSize = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
        QByteArray ending = bytes.mid(end, endingSize);
        if (firstEnding.isEmpty()) firstEnding = ending;
        ini.lines_.append(ini.parsed(bytes.mid(at, end - at), std::move(ending)));
        at = end + endingSize;
    }
    if (!firstEnding.isEmpty()) ini.newLine_ = firstEnding;
    return ini;
}

QByteArray SettingsIni::toBytes() const {
    QByteArray bytes = utf8Mark_ ? utf8Mark : QByteArray();
    for (const Line& line : lines_) bytes += line.content + line.ending;
    return bytes;
}

QString SettingsIni::decode(const QByteArray& bytes) const {
    return utf8_ ? QString::fromUtf8(bytes) : fromGbk(bytes);
}

QByteArray SettingsIni::encode(const QString& text) const {
    return utf8_ ? text.toUtf8() : toGbk(text);
}

SettingsIni::Line SettingsIni::parsed(QByteArray content, QByteArray ending) const {
    Line line;
    line.content = std::move(content);
    line.ending = std::move(ending);
    const QString text = trimmed(decode(line.content));
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.lastIndexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = trimmed(text.mid(1, close - 1));
        }
        return line;
    }
    if (text.startsWith(QLatin1Char(';'))) return line;
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals <= 0) return line;
    line.kind = Kind::Key;
    line.name = trimmed(text.left(equals));
    // "=" is below every GBK trail byte, so its first raw byte is the first "=" of the text.
    qsizetype valueAt = line.content.indexOf('=') + 1;
    while (valueAt < line.content.size() && isBlank(line.content[valueAt])) ++valueAt;
    line.valueAt = valueAt;
    return line;
}

qsizetype SettingsIni::findSection(const QString& section) const {
    for (qsizetype i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && sameName(lines_[i].name, section)) return i;
    return -1;
}

qsizetype SettingsIni::sectionEnd(qsizetype sectionLine) const {
    qsizetype end = sectionLine + 1;
    while (end < lines_.size() && lines_[end].kind != Kind::Section) ++end;
    return end;
}

std::optional<QString> SettingsIni::value(const QString& section, const QString& key) const {
    const qsizetype start = findSection(section);
    if (start < 0) return std::nullopt;
    const qsizetype end = sectionEnd(start);
    for (qsizetype i = start + 1; i < end; ++i) {
        const Line& line = lines_[i];
        if (line.kind != Kind::Key || !sameName(line.name, key)) continue;
        const QByteArray raw = withoutQuotes(trimmed(line.content.mid(line.valueAt)));
        return decode(utf8_ ? cutUtf8Bytes(raw, maxValueBytes) : cutGbkBytes(raw, maxValueBytes));
    }
    return std::nullopt;
}

bool SettingsIni::setValue(const QString& section, const QString& key, const QString& value) {
    const QString cleanSection = trimmed(section);
    const QString cleanKey = trimmed(key);
    if (cleanSection.isEmpty() || hasLineBreak(section) || cleanKey.isEmpty() || hasLineBreak(key) ||
        key.contains(QLatin1Char('=')) || cleanKey.startsWith(QLatin1Char('[')) ||
        cleanKey.startsWith(QLatin1Char(';')) || hasLineBreak(value))
        return false;

    const QByteArray keyLine = encode(key) + '=' + encode(value);
    qsizetype start = findSection(section);
    if (start < 0) {
        if (!lines_.isEmpty() && lines_.back().ending.isEmpty()) lines_.back().ending = newLine_;
        lines_.append(parsed('[' + encode(section) + ']', newLine_));
        start = lines_.size() - 1;
    }
    const qsizetype end = sectionEnd(start);
    qsizetype lastKey = start;
    for (qsizetype i = start + 1; i < end; ++i) {
        Line& line = lines_[i];
        if (line.kind != Kind::Key) continue;
        if (sameName(line.name, key)) {
            line = parsed(line.content.left(line.valueAt) + encode(value), line.ending);
            return true;
        }
        lastKey = i;
    }
    // New keys follow the last key of the section, so that blank lines and comments
    // standing before the next section stay with it.
    if (lines_[lastKey].ending.isEmpty()) lines_[lastKey].ending = newLine_;
    lines_.insert(lastKey + 1, parsed(keyLine, newLine_));
    return true;
}

}  // namespace qarn
