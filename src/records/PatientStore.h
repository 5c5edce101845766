#pragma once

#include "records/CaseRecord.h"
#include "records/Patient.h"
#include "records/StoreResult.h"

#include <QString>
#include <optional>

namespace qarn {

class Database;
class TableCursor;

// Re-opens the shared cursor on `patient_info` and finds the patient with that number.
bool findPatientByRecordId(TableCursor& cursor, Database& database, const QString& medicalRecordId);
// The personal data of the cursor's current patient record.
Patient readCurrentPatient(TableCursor& cursor);
// Finds the patient with that number and reads its personal data; nullopt when there is none.
std::optional<Patient> findPatient(TableCursor& cursor, Database& database, const QString& medicalRecordId);

// Re-opens the cursor on `patient_info` and finds the first patient with the same name and
// telephone number, or the same name and ID-card number; its number lands in recordId.
bool findExistingPatient(TableCursor& cursor, Database& database, const QString& name, const QString& phone,
                         const QString& idCardNo, QString& recordId);

// Adds a case to an existing patient, in a transaction of its own when asked.
SaveResult addCaseToExistingPatient(TableCursor& cursor, Database& database, const CaseRecord& record,
                                    bool inTransaction);
// Adds the patient and the first case in one transaction; any failure rolls both back.
SaveResult addPatientWithFirstCase(TableCursor& cursor, Database& database, const Patient& patient,
                                   const CaseRecord& firstCase);

// Writes the nine personal columns of the patient with that number (the number and the
// first diagnosis stay). NotFound when no such patient exists.
PatientUpdate updatePatientData(TableCursor& cursor, Database& database, const QString& medicalRecordId,
                                const Patient& patient);

// Writes a corrected age to the cursor's current patient record.
bool writeAgeOfCurrentPatient(TableCursor& cursor, int age);

// Deletes the patient and every case with the patient's number in one transaction; on any
// failure everything is rolled back and kept.
DeletionFailure deletePatientWithCases(TableCursor& cursor, Database& database, const QString& medicalRecordId);

}  // namespace qarn
