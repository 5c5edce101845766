/*
 * Converts visit times between the texts of a case window, QDateTime and the stored text, leaving
 * the parsing and formatting to the shared date functions.
 */
#include "records/VisitTime.h"

#include "platform/Clock.h"
#include "text/DateTexts.h"

namespace qarn {

std::optional<QDateTime> typedVisitTime(const QString& dateText, const QString& hourText, const QString& minuteText) {
    // 2024年3月5日 with 9 and 7 becomes 2024年3月5日9时7分0秒.
    return parseChineseDateTime(dateText + hourText + QStringLiteral("时") + minuteText + QStringLiteral("分0秒"));
}

QDateTime currentVisitMinute() {
    const QDateTime now = currentDateTime();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
}

QString storedVisitTimeText(const QDateTime& visitTime) { return storedDateTimeText(visitTime, 1); }

std::optional<QDateTime> readStoredVisitTime(const QString& stored) { return readDateTimeText(stored); }

}  // namespace qarn
