#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace qarn {

// 2024年3月5日9时7分 and its shorter forms: the date-time text shown and printed.
QString dateTimeText(const QDateTime& value);
// The same for a stored or typed text; a text that is no date-time counts as 100年1月1日.
QString dateTimeText(const QString& value);

// What a stored or typed text reads as, the way dateTimeText reads it: the stored form and its
// near relatives, or year年month月day日 with an optional time. Empty when it reads as no date-time.
std::optional<QDateTime> readDateTimeText(const QString& value);

// Form 1: "2024-03-05 09:07:00" (stored visit time); form 2: the day prefix ("2024-03-05 ").
// The year always has four digits ("0012-03-05 "); empty for a date that is not storable.
QString storedDateTimeText(const QDateTime& value, int form);

// A valid date of the years 1 to 9999, the ones the stored form can hold.
bool isStorableDate(const QDate& date);
// What a date box may keep: a text that parseChineseDateTime reads (four-digit year and "年",
// an existing date, optionally a time) whose date is storable.
bool isStorableDateText(const QString& text);

// 2024年3月5日 (no leading zeros).
QString chineseDateText(const QDate& date);
// 2024年3月5日9时7分 (no leading zeros, hour and minute always present).
QString chineseDateMinuteText(const QDateTime& value);

// Reads year年month月day日, optionally followed by hour时, minute分 and second秒; the year
// has four digits and "年" is the fifth character; blanks may follow, nothing else. Empty
// when not an existing date-time.
std::optional<QDateTime> parseChineseDateTime(const QString& text);


}  // namespace qarn
