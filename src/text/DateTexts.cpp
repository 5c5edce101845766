#include "text/DateTexts.h"

#include <QRegularExpression>

namespace qarn {

namespace {

struct DateAndTime {
    QDate date;
    QTime time;
};

QString dateAndTimeText(const DateAndTime& value) {
    QString text = chineseDateText(value.date);
    const QTime& t = value.time;
    if (t.second() != 0) return text + QStringLiteral("%1时%2分%3秒").arg(t.hour()).arg(t.minute()).arg(t.second());
    if (t.minute() != 0) return text + QStringLiteral("%1时%2分").arg(t.hour()).arg(t.minute());
    if (t.hour() != 0) return text + QStringLiteral("%1时").arg(t.hour());
    return text;
}

int number(const QRegularExpressionMatch& match, int group) {
    return match.hasCaptured(group) ? match.captured(group).toInt() : 0;
}

// Year, month, day in groups 1-3 and the optional hour, minute, second in groups 4-6.
std::optional<DateAndTime> fromMatch(const QRegularExpressionMatch& match) {
    if (!match.hasMatch()) return std::nullopt;
    const QDate date(number(match, 1), number(match, 2), number(match, 3));
    const QTime time(number(match, 4), number(match, 5), number(match, 6));
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return DateAndTime{date, time};
}

// [0-9] rather than \d: Qt's patterns match every Unicode digit with \d, and toInt reads
// only ASCII ones. Anything after the last recognised part, apart from trailing blanks,
// makes the text no date: a box holding "2024年3月5日x" would otherwise be stored or printed
// with a meaning nobody typed.
std::optional<DateAndTime> readChinese(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4})年([0-9]{1,2})月([0-9]{1,2})日(?:([0-9]{1,2})时(?:([0-9]{1,2})分(?:([0-9]{1,2})秒)?)?)?\\s*$"));
    return fromMatch(pattern.match(text));
}

// The stored visit time (2024-03-05 09:07:00) and its near relatives: slashes, no seconds,
// no time, a "T" between date and time, fractions of a second.
std::optional<DateAndTime> readStored(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([0-9]{4})[-/]([0-9]{1,2})[-/]([0-9]{1,2})"
                       "(?:(?:[ T]+)([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2})(?:\\.[0-9]+)?)?)?\\s*$"));
    return fromMatch(pattern.match(text));
}

}  // namespace

QString dateTimeText(const QDateTime& value) {
    if (!value.isValid()) return dateTimeText(QString());
    return dateAndTimeText({value.date(), value.time()});
}

namespace {

std::optional<DateAndTime> readAnyForm(const QString& value) {
    std::optional<DateAndTime> read = readStored(value);
    if (!read) read = readChinese(value.trimmed());
    return read;
}

}  // namespace

QString dateTimeText(const QString& value) {
    // A text that is no date-time counts as the earliest date the program knows.
    return dateAndTimeText(readAnyForm(value).value_or(DateAndTime{QDate(100, 1, 1), QTime(0, 0)}));
}

std::optional<QDateTime> readDateTimeText(const QString& value) {
    const std::optional<DateAndTime> read = readAnyForm(value);
    if (!read) return std::nullopt;
    return QDateTime(read->date, read->time);
}

QString storedDateTimeText(const QDateTime& value, int form) {
    if (!value.isValid() || !isStorableDate(value.date())) return {};
    const QDate date = value.date();
    const QString day = QStringLiteral("%1-%2-%3 ")
                            .arg(date.year(), 4, 10, QLatin1Char('0'))
                            .arg(date.month(), 2, 10, QLatin1Char('0'))
                            .arg(date.day(), 2, 10, QLatin1Char('0'));
    if (form == 2) return day;
    if (form != 1) return {};
    const QTime time = value.time();
    return day + QStringLiteral("%1:%2:00")
                     .arg(time.hour(), 2, 10, QLatin1Char('0'))
                     .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

bool isStorableDate(const QDate& date) {
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

bool isStorableDateText(const QString& text) {
    const std::optional<QDateTime> read = parseChineseDateTime(text);
    return read && isStorableDate(read->date());
}

QString chineseDateText(const QDate& date) {
    if (!date.isValid()) return {};
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QString chineseDateMinuteText(const QDateTime& value) {
    if (!value.isValid()) return {};
    const QTime time = value.time();
    return chineseDateText(value.date()) + QStringLiteral("%1时%2分").arg(time.hour()).arg(time.minute());
}

std::optional<QDateTime> parseChineseDateTime(const QString& text) {
    const std::optional<DateAndTime> read = readChinese(text);
    if (!read) return std::nullopt;
    return QDateTime(read->date, read->time);
}

}  // namespace qarn
