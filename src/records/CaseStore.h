#pragma once

#include "records/CaseRecord.h"
#include "records/StoreResult.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace qarn {

class Database;
class TableCursor;

// Re-opens the shared cursor on `cases` and adds the case; true when the row was written.
bool addCaseRecord(TableCursor& cursor, Database& database, const CaseRecord& record);

// The case of a patient that was added last (highest record number), whatever its visit
// date; nothing when the patient has no case. Leaves the shared cursor on `cases`.
std::optional<CaseRecord> findLastAddedCase(TableCursor& cursor, Database& database, const QString& medicalRecordId);

// Writes every column of the case at a record number of `cases`; true when the row was updated.
bool storeEditedCase(TableCursor& cursor, Database& database, int recordNo, const CaseRecord& record);

// The patient's cases in record order, found through the medical_record_id index in one query.
// Leaves the shared cursor freshly opened on cases.
QList<PatientVisit> patientVisits(TableCursor& cursor, Database& database, const QString& medicalRecordId);

// The case with that rowid; nothing when it is not there (or not yet in the cursor's numbering).
std::optional<CaseRecord> readCaseWithRowid(TableCursor& cursor, Database& database, std::int64_t rowid);

// The case at a record number of cases; nothing when the record cannot be reached.
std::optional<CaseRecord> readCaseAt(TableCursor& cursor, Database& database, int recordNo);

// Every case of the patient in record order.
QList<CaseRecord> readPatientCases(TableCursor& cursor, Database& database, const QString& medicalRecordId);

}  // namespace qarn
