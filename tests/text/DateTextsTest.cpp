/*
 * Pins down how dates move between three forms: the Chinese text shown and typed, the padded text
 * stored in the database, and QDateTime. Showing is lenient and falls back to a fixed text for
 * anything unreadable, while parsing and the storable check refuse such input. Storing cuts off
 * the seconds and yields an empty text for a date it cannot hold. The tests are tables of inputs
 * and results, with the round trip from stored to shown text checked as well.
 */
#include "text/DateTexts.h"

#include <gtest/gtest.h>

namespace qarn {
namespace {

// Seconds default to zero, which the shown form leaves out.
QDateTime at(int year, int month, int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// What dateTimeText gives for an invalid or unreadable date; callers get this text, not an empty
// one.
const QString noDate = QStringLiteral("100年1月1日");

TEST(DateTexts, ShowsOnlyTheTimePartsThatAreSet) {
    // Zero parts are dropped from the end only. 9:00 shows just the hour, but 0:07 keeps the zero
    // hour, and three seconds past midnight keeps both zeros, since otherwise the later part could
    // not be read.
    const struct {
        QDateTime value;
        QString expected;
    } cases[] = {
        {at(2024, 3, 5, 9, 7), QStringLiteral("2024年3月5日9时7分")},
        {at(2024, 3, 5, 9, 0), QStringLiteral("2024年3月5日9时")},
        {at(2024, 3, 5, 0, 0), QStringLiteral("2024年3月5日")},
        {at(2024, 3, 5, 9, 7, 3), QStringLiteral("2024年3月5日9时7分3秒")},
        {at(2024, 12, 31, 0, 0, 3), QStringLiteral("2024年12月31日0时0分3秒")},
        {at(2024, 3, 5, 0, 7), QStringLiteral("2024年3月5日0时7分")},
        {QDateTime(), noDate},
    };
    for (const auto& c : cases) EXPECT_EQ(dateTimeText(c.value), c.expected) << c.expected.toStdString();
}

TEST(DateTexts, ReadsStoredAndTypedTexts) {
    // Text goes through the same display rule once it is read, so a stored 09:00:00 shows as the
    // hour alone. Days that do not exist, hour 24 and trailing characters make the whole text
    // unreadable; no part of it is used.
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QStringLiteral("2024-03-05 09:07:00"), QStringLiteral("2024年3月5日9时7分")},
        {QStringLiteral("2024-03-05 09:00:00"), QStringLiteral("2024年3月5日9时")},
        {QStringLiteral("2024-03-05 00:00:00"), QStringLiteral("2024年3月5日")},
        {QStringLiteral("2024-03-05 14:30:15"), QStringLiteral("2024年3月5日14时30分15秒")},
        {QStringLiteral("2024-03-05"), QStringLiteral("2024年3月5日")},
        {QStringLiteral("2024/3/5 9:07"), QStringLiteral("2024年3月5日9时7分")},
        {QStringLiteral("2024年3月5日"), QStringLiteral("2024年3月5日")},
        {QStringLiteral("2024年3月5日9时7分0秒"), QStringLiteral("2024年3月5日9时7分")},
        {QString(), noDate},
        {QStringLiteral("昨天"), noDate},
        {QStringLiteral("2024-02-30 00:00:00"), noDate},
        {QStringLiteral("2024-03-05 24:00:00"), noDate},
        {QStringLiteral("2024-03-05 09:07:00 x"), noDate},
    };
    for (const auto& c : cases) EXPECT_EQ(dateTimeText(c.text), c.expected) << c.text.toStdString();
}

TEST(DateTexts, StoredFormsArePaddedAndDropSeconds) {
    // The 33 seconds show the cut: form 1 always ends in ":00".
    const QDateTime value = at(2024, 3, 5, 9, 7, 33);
    EXPECT_EQ(storedDateTimeText(value, 1), QStringLiteral("2024-03-05 09:07:00"));
    // Form 2 is the day with its trailing blank, which makes it an exact prefix of form 1 for any
    // time on that day.
    EXPECT_EQ(storedDateTimeText(value, 2), QStringLiteral("2024-03-05 "));
    EXPECT_TRUE(storedDateTimeText(value, 1).startsWith(storedDateTimeText(value, 2)));
    EXPECT_EQ(storedDateTimeText(at(2024, 11, 25, 23, 59), 1), QStringLiteral("2024-11-25 23:59:00"));
    // A form other than 1 or 2 gives an empty text, and so does an invalid date.
    EXPECT_EQ(storedDateTimeText(value, 3), QString());
    EXPECT_EQ(storedDateTimeText(QDateTime(), 1), QString());
    // What is stored reads back as what was typed.
    EXPECT_EQ(dateTimeText(storedDateTimeText(value, 1)), QStringLiteral("2024年3月5日9时7分"));
}

// The stored visit time is compared and sorted as text, so the year always has four digits.
TEST(DateTexts, StoredFormsAlwaysHaveAFourDigitYear) {
    // As text, "999-12-31" would sort after "2024-03-05" because 9 is greater than 2; padded to
    // "0999-12-31" it sorts before it. A fifth digit or a minus sign would break the order again,
    // so such years give no text.
    const struct {
        QDateTime value;
        QString form1;
        QString form2;
    } cases[] = {
        {at(1, 1, 1, 0, 0), QStringLiteral("0001-01-01 00:00:00"), QStringLiteral("0001-01-01 ")},
        {at(12, 3, 5, 11, 22), QStringLiteral("0012-03-05 11:22:00"), QStringLiteral("0012-03-05 ")},
        {at(100, 1, 1, 0, 0), QStringLiteral("0100-01-01 00:00:00"), QStringLiteral("0100-01-01 ")},
        {at(999, 12, 31, 23, 59), QStringLiteral("0999-12-31 23:59:00"), QStringLiteral("0999-12-31 ")},
        {at(9999, 12, 31, 23, 59), QStringLiteral("9999-12-31 23:59:00"), QStringLiteral("9999-12-31 ")},
        // Years the form cannot hold give no text rather than one that sorts wrongly.
        {at(10000, 1, 1, 0, 0), QString(), QString()},
        {at(-5, 3, 5, 0, 0), QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storedDateTimeText(c.value, 1).toStdString(), c.form1.toStdString());
        EXPECT_EQ(storedDateTimeText(c.value, 2).toStdString(), c.form2.toStdString());
    }
    // The shown form keeps the year as it is.
    EXPECT_EQ(dateTimeText(storedDateTimeText(at(12, 3, 5, 11, 22), 1)), QStringLiteral("12年3月5日11时22分"));
}

TEST(DateTexts, StorableDatesAreThoseOfYearsOneTo9999) {
    // A typed year needs four digits, so "0012" is storable while "12" is not, although both name
    // the same year. Only the Chinese form counts here; the stored form "2024-03-05" is refused.
    const struct {
        QString text;
        bool storable;
    } cases[] = {
        {QStringLiteral("2024年3月5日"), true},
        {QStringLiteral("2024年3月5日9时7分"), true},
        {QStringLiteral("0001年1月1日"), true},
        {QStringLiteral("0012年3月5日"), true},
        {QStringLiteral("9999年12月31日23时59分"), true},
        {QStringLiteral("0000年1月1日"), false},
        {QStringLiteral("12年3月5日"), false},
        {QStringLiteral("10000年1月1日"), false},
        {QStringLiteral("-001年1月1日"), false},
        {QStringLiteral("2023年2月29日"), false},
        {QStringLiteral("2024-03-05"), false},
        {QString(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(isStorableDateText(c.text), c.storable) << c.text.toStdString();
    EXPECT_TRUE(isStorableDate(QDate(1, 1, 1)));
    EXPECT_TRUE(isStorableDate(QDate(9999, 12, 31)));
    EXPECT_FALSE(isStorableDate(QDate(10000, 1, 1)));
    // QDate has no year 0, so this is the day right before the lower limit, January 1 of year 1.
    EXPECT_FALSE(isStorableDate(QDate(-1, 12, 31)));
    EXPECT_FALSE(isStorableDate(QDate()));
}

TEST(DateTexts, ChineseDateTexts) {
    EXPECT_EQ(chineseDateText(QDate(2024, 3, 5)), QStringLiteral("2024年3月5日"));
    // An invalid date gives an empty text here, unlike dateTimeText with its fallback date.
    EXPECT_EQ(chineseDateText(QDate()), QString());
    // Hour and minute are written even when zero, and seconds are dropped without rounding:
    // 9:00:40 stays 9:00.
    EXPECT_EQ(chineseDateMinuteText(at(2024, 3, 5, 9, 0, 40)), QStringLiteral("2024年3月5日9时0分"));
    EXPECT_EQ(chineseDateMinuteText(at(2024, 10, 15, 0, 0)), QStringLiteral("2024年10月15日0时0分"));
}

TEST(DateTexts, ParsesChineseDateTimes) {
    // Month, day and time parts may have one or two digits, and missing time parts count as zero.
    // A trailing blank is accepted; a leading one is refused in the next test.
    const struct {
        QString text;
        QDateTime expected;
    } cases[] = {
        {QStringLiteral("2024年3月5日"), at(2024, 3, 5, 0, 0)},
        {QStringLiteral("2024年03月05日"), at(2024, 3, 5, 0, 0)},
        {QStringLiteral("2024年2月29日"), at(2024, 2, 29, 0, 0)},
        {QStringLiteral("2024年3月5日9时"), at(2024, 3, 5, 9, 0)},
        {QStringLiteral("2024年3月5日9时7分"), at(2024, 3, 5, 9, 7)},
        {QStringLiteral("2024年3月5日23时07分59秒"), at(2024, 3, 5, 23, 7, 59)},
        {QStringLiteral("2024年3月5日 "), at(2024, 3, 5, 0, 0)},
    };
    for (const auto& c : cases) {
        const std::optional<QDateTime> read = parseChineseDateTime(c.text);
        // Has to stop the test on failure, because the next line dereferences the optional.
        ASSERT_TRUE(read.has_value()) << c.text.toStdString();
        EXPECT_EQ(*read, c.expected) << c.text.toStdString();
    }
}

TEST(DateTexts, RefusesTextsThatAreNoChineseDateTime) {
    // The refusals cover the digit counts (a year of two or five digits, a month of three), dates
    // and times out of range, minutes without an hour, a missing day mark and full-width digits.
    const QString refused[] = {
        QString(),
        QStringLiteral("2024-3-5"),
        QStringLiteral("24年3月5日"),
        QStringLiteral("02024年3月5日"),
        QStringLiteral(" 2024年3月5日"),
        QStringLiteral("2024年2月30日"),
        QStringLiteral("2023年2月29日"),
        QStringLiteral("2024年13月1日"),
        QStringLiteral("2024年123月5日"),
        QStringLiteral("2024年3月5"),
        QStringLiteral("2024年3月5日x"),
        QStringLiteral("2024年3月5日24时"),
        QStringLiteral("2024年3月5日9时60分"),
        QStringLiteral("2024年3月5日7分"),
        QStringLiteral("２０２４年3月5日"),
    };
    for (const QString& text : refused) EXPECT_FALSE(parseChineseDateTime(text).has_value()) << text.toStdString();
}

}  // namespace
}  // namespace qarn
