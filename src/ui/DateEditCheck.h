#pragma once

#include <QDateTime>
#include <QString>

class QLineEdit;

namespace qarn {

// What a date box falls back to when its text is no date.
enum class DateBoxKind {
    Date,       // the date form, 2024年3月5日
    DateTime,   // the date-and-time form, 2024年3月5日9时7分
    PrintDate,  // the date form for a date whose year is not four digits, else the date-and-time form
};

// A date box keeps a text that begins with a four-digit year and "年" and reads as an existing
// date (a time after the day is allowed). Returns the replacement text for any other text, and
// the empty text when the box keeps its own.
QString dateBoxReplacement(const QString& text, DateBoxKind kind, const QDateTime& now);

// Checks the box now: a wrong date is replaced by today, the user is told, and the box gets the
// focus back. True when the box kept its text.
bool validateDateEdit(QLineEdit& box, DateBoxKind kind);

// Runs validateDateEdit whenever the box loses the focus, and keeps the box wide enough for the
// widest text of its kind.
void installDateEditCheck(QLineEdit& box, DateBoxKind kind);

}  // namespace qarn
