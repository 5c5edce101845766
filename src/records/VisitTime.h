#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace qarn {

// The visit time typed in a case window: the date box's text (2024年3月5日) with the chosen hour
// and minute, seconds 0; nothing when the texts give no date-time. Each window decides what an
// unreadable time stands for.
std::optional<QDateTime> typedVisitTime(const QString& dateText, const QString& hourText, const QString& minuteText);

// The current minute (seconds 0): what the new-case and added-case windows store for a visit
// time that cannot be read, which their date box check normally prevents.
QDateTime currentVisitMinute();

// The stored form of a visit time, 2024-03-05 09:07:00.
QString storedVisitTimeText(const QDateTime& visitTime);

// A stored visit time read back as the case viewer reads it, also when it is not zero-padded
// (2024-3-5 9:07:00) or was written by another tool; nothing when it is no date-time at all.
std::optional<QDateTime> readStoredVisitTime(const QString& stored);

}  // namespace qarn
