#pragma once

#include <QDateTime>
#include <QString>

namespace qarn {

class RecordStore;

// The case-record number that joins a patient to the cases: year-month-day-hour-minute-second of
// `now` without leading zeros, joined by "-", followed directly by a random number from 100 to
// 999999.
QString makeMedicalRecordId(const QDateTime& now);

// The same from the program's clock, made again while a patient already holds the number. Leaves
// the shared cursor on `patient_info`.
QString makeUnusedMedicalRecordId(RecordStore& store);

}  // namespace qarn
