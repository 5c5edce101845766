#include "text/GbkText.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace qarn {

namespace {

// GB18030 reads every GBK text and can write every character, so nothing typed is lost.
constexpr const char* codecName = "GB18030";

bool qtHasCodec() {
    static const bool has = QStringEncoder(codecName).isValid() && QStringDecoder(codecName).isValid();
    return has;
}

#if defined(Q_OS_WIN)
// Code page 54936 is GB18030.
constexpr UINT gb18030CodePage = 54936;

QByteArray platformEncode(const QString& text) {
    if (text.isEmpty()) return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int size = WideCharToMultiByte(gb18030CodePage, 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(gb18030CodePage, 0, wide, int(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

QString platformDecode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    const int size = MultiByteToWideChar(gb18030CodePage, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    QString text(size, Qt::Uninitialized);
    MultiByteToWideChar(gb18030CodePage, 0, bytes.constData(), int(bytes.size()),
                        reinterpret_cast<wchar_t*>(text.data()), size);
    return text;
}
#else
// Converts with iconv; a byte sequence it cannot convert becomes `replacement` and the
// conversion goes on with the next byte, so bad input never stops it.
QByteArray iconvConvert(const char* to, const char* from, const QByteArray& input, const QByteArray& replacement) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    QByteArray output;
    QByteArray buffer(4096, Qt::Uninitialized);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    while (inLeft > 0) {
        char* out = buffer.data();
        size_t outLeft = size_t(buffer.size());
        const size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        output.append(buffer.constData(), buffer.size() - qsizetype(outLeft));
        if (result != size_t(-1) || error == E2BIG) continue;
        output.append(replacement);
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return output;
}

QByteArray platformEncode(const QString& text) {
    return iconvConvert(codecName, "UTF-8", text.toUtf8(), "?");
}

QString platformDecode(const QByteArray& bytes) {
    return QString::fromUtf8(iconvConvert("UTF-8", codecName, bytes, QStringLiteral("\uFFFD").toUtf8()));
}
#endif

bool inRange(uchar byte, uchar low, uchar high) {
    return byte >= low && byte <= high;
}

}  // namespace

QByteArray toGbk(const QString& text) {
    if (!qtHasCodec()) return platformEncode(text);
    QStringEncoder encoder(codecName, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString fromGbk(const QByteArray& bytes) {
    if (!qtHasCodec()) return platformDecode(bytes);
    // The decoder keeps a character cut off at the end to itself; a closing line feed makes
    // it show that character as a replacement, and is then taken off again.
    QStringDecoder decoder(codecName, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes + '\n');
    text.chop(1);
    return text;
}

int gbkByteLength(const QString& text) {
    return int(toGbk(text).size());
}

int gbkCharacterBytes(const QByteArray& bytes, qsizetype at) {
    const auto size = bytes.size();
    const auto byte = [&](qsizetype i) { return uchar(bytes[i]); };
    if (at + 1 >= size || !inRange(byte(at), 0x81, 0xFE)) return 1;
    const uchar second = byte(at + 1);
    if ((inRange(second, 0x40, 0x7E) || inRange(second, 0x80, 0xFE))) return 2;
    if (inRange(second, 0x30, 0x39) && at + 3 < size && inRange(byte(at + 2), 0x81, 0xFE) &&
        inRange(byte(at + 3), 0x30, 0x39))
        return 4;
    return 1;
}

QByteArray cutGbkBytes(const QByteArray& bytes, int maxBytes) {
    if (maxBytes <= 0) return {};
    qsizetype end = 0;
    while (end < bytes.size()) {
        const int next = gbkCharacterBytes(bytes, end);
        if (end + next > maxBytes) break;
        end += next;
    }
    return bytes.left(end);
}

QString cutToGbkBytes(const QString& text, int maxBytes) {
    // Every code point (a surrogate pair included) is written as exactly one GB18030
    // character, so walking both side by side finds the last whole character that fits.
    const QByteArray bytes = toGbk(text);
    if (bytes.size() <= maxBytes) return text;
    qsizetype byteAt = 0;
    qsizetype charAt = 0;
    while (charAt < text.size() && byteAt < bytes.size()) {
        const int next = gbkCharacterBytes(bytes, byteAt);
        if (byteAt + next > maxBytes) break;
        byteAt += next;
        const bool pair =
            text[charAt].isHighSurrogate() && charAt + 1 < text.size() && text[charAt + 1].isLowSurrogate();
        charAt += pair ? 2 : 1;
    }
    return text.left(charAt);
}

}  // namespace qarn
