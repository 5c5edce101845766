#pragma once

#include "records/CaseRecord.h"
#include "records/Patient.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace qarn {

class Database;
class TableCursor;

// The text of the query's case information: the patient's personal data with the current age,
// then the case with its visit time as stored; without a case only the personal part. The ages
// are shown as stored, read as text.
QString composeCaseInfoText(const QString& clinicShortName, const Patient& patient, const QString& patientAge,
                            const std::optional<CaseRecord>& visit, const QString& visitAge);

// The same text read from the records: the patient by case-record number, the case by its rowid.
// nullopt when the patient is not found.
std::optional<QString> readCaseInfoText(TableCursor& cursor, Database& database, const QString& clinicShortName,
                                        const QString& medicalRecordId, std::int64_t caseKey);

}  // namespace qarn
