/*
 * Checks the conversion between QString and GBK bytes, and the counting and cutting of text by its
 * encoded length. Characters outside GBK take the four-byte form of GB18030, so one character may
 * cost one, two or four bytes. Cutting must never split a character, and the same holds when the
 * input is already raw bytes. Damaged input is followed through each step as well, since it must
 * not swallow the valid text around it.
 */
#include "text/GbkText.h"

#include <gtest/gtest.h>

namespace qarn {
namespace {

// A single character, but two UTF-16 units in a QString, so cutting by units could split it.
const QString grinning = QString::fromUtf8("\xF0\x9F\x98\x80");  // outside the BMP, 4 bytes in GB18030

TEST(GbkText, EncodesGbkAndKeepsCharactersOutsideIt) {
    // The literal is split because a, b and c are hex digits and would otherwise be read as part
    // of the \xC4 escape.
    EXPECT_EQ(toGbk(QStringLiteral("中文abc")), QByteArray("\xD6\xD0\xCE\xC4"
                                                           "abc"));
    EXPECT_EQ(fromGbk(QByteArray("\xD6\xD0\xCE\xC4")), QStringLiteral("中文"));
    // A GBK trail byte may be "]", "[" or "\".
    EXPECT_EQ(fromGbk(QByteArray("\xD6\x5D")), QString(QChar(0x8B01)));
    const QString outside = QStringLiteral("𠀀") + grinning;
    // Two characters of four bytes each.
    EXPECT_EQ(toGbk(outside).size(), 8);
    EXPECT_EQ(fromGbk(toGbk(outside)), outside);
}

TEST(GbkText, BadBytesDecodeAsReplacementsWithoutLosingTheRest) {
    const QChar replacement(0xFFFD);
    EXPECT_EQ(fromGbk(QByteArray("a\xFF"
                                 "b")),
              QStringLiteral("a") + replacement + QStringLiteral("b"));
    // A character cut off at the end is not silently dropped.
    EXPECT_EQ(fromGbk(QByteArray("\xD6\xD0\xCE")), QStringLiteral("中") + replacement);
    // A lead byte with nothing after it becomes one replacement, not an empty text.
    EXPECT_EQ(fromGbk(QByteArray("\x81")), QString(replacement));
}

TEST(GbkText, CountsBytes) {
    // The last case adds all three widths: 1 + 2 + 4 = 7.
    const struct {
        QString text;
        int bytes;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("中"), 2},
        {QStringLiteral("【处方】"), 8},
        {grinning, 4},
        {QStringLiteral("a中") + grinning, 7},
    };
    for (const auto& c : cases) EXPECT_EQ(gbkByteLength(c.text), c.bytes) << c.text.toStdString();
}

TEST(GbkText, CutsOnlyBetweenCharacters) {
    // A character that would end past the limit is dropped whole: at 3 bytes the second character
    // of "中文" would end at byte 4, so 2 bytes remain.
    const struct {
        QString text;
        int maxBytes;
        QString expected;
    } cases[] = {
        {QStringLiteral("中文"), 3, QStringLiteral("中")},        {QStringLiteral("中文"), 4, QStringLiteral("中文")},
        {QStringLiteral("a中b"), 2, QStringLiteral("a")},         {QStringLiteral("a中b"), 3, QStringLiteral("a中")},
        {grinning + QStringLiteral("a"), 3, QString()},           {grinning + QStringLiteral("a"), 4, grinning},
        {QStringLiteral("x") + grinning, 4, QStringLiteral("x")}, {QStringLiteral("abc"), 0, QString()},
        {QStringLiteral("abc"), 10, QStringLiteral("abc")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cutToGbkBytes(c.text, c.maxBytes), c.expected) << c.text.toStdString() << " / " << c.maxBytes;
}

TEST(GbkText, CutsALoneSurrogateWithoutTouchingItsNeighbours) {
    // The lone surrogate counts as one byte. With "a" that makes 2, and "中" would end at 4, so
    // limits 2 and 3 cut at the same place.
    const QString text = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("中");
    EXPECT_EQ(cutToGbkBytes(text, 2), text.left(2));
    EXPECT_EQ(cutToGbkBytes(text, 3), text.left(2));
}

TEST(GbkText, CutsRawBytesAtCharacterBoundaries) {
    const QByteArray fourByte = toGbk(grinning);
    // A limit of 4 leaves only "a", since the four-byte character ends at byte 5. The cut-off lead
    // byte in the last case counts as one byte and is kept.
    const struct {
        QByteArray bytes;
        int maxBytes;
        QByteArray expected;
    } cases[] = {
        {QByteArray("\xD6\xD0\xCE\xC4"), 3, QByteArray("\xD6\xD0")},
        {"a" + fourByte, 4, QByteArray("a")},
        {"a" + fourByte, 5, "a" + fourByte},
        // Bytes that start no character count one by one.
        {QByteArray("\xFF\xFF\xFF"), 2, QByteArray("\xFF\xFF")},
        {QByteArray("ab\x81"), 3, QByteArray("ab\x81")},
    };
    for (const auto& c : cases) EXPECT_EQ(cutGbkBytes(c.bytes, c.maxBytes), c.expected) << c.bytes.toHex().constData();
}

}  // namespace
}  // namespace qarn
