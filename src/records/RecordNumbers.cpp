/*
 * Builds case-record numbers from a time and a random tail, and draws again, up to 100 times,
 * while the store reports the number as taken.
 */
#include "records/RecordNumbers.h"

#include "platform/Clock.h"
#include "platform/Random.h"
#include "records/RecordStore.h"

namespace qarn {

QString makeMedicalRecordId(const QDateTime& now) {
    const QDate date = now.date();
    const QTime time = now.time();
    // 2024-03-05 09:07:02 with the random number 4821 gives "2024-3-5-9-7-24821": no "-" parts the
    // seconds from the tail.
    return QStringLiteral("%1-%2-%3-%4-%5-%6%7")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(time.hour())
        .arg(time.minute())
        .arg(time.second())
        .arg(randomInRange(100, 999999));
}

QString makeUnusedMedicalRecordId(RecordStore& store) {
    QString number = makeMedicalRecordId(currentDateTime());
    // Two patients must never share the number that joins them to their cases.
    for (int attempt = 0; attempt < 100 && store.medicalRecordIdExists(number).valueOr(false); ++attempt) {
        number = makeMedicalRecordId(currentDateTime());
    }
    return number;
}

}  // namespace qarn
