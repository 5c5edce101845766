#pragma once

#include "records/CaseRecord.h"
#include "records/Patient.h"
#include "records/PatientRow.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace qarn {

class PgConnection;

// A stored row's key and the version an edit must still find.
struct RowStamp {
    std::int64_t id = 0;
    std::int64_t rowVersion = 0;
};

struct StoredPatient {
    RowStamp stamp;
    Patient patient;
};

struct StoredCase {
    RowStamp stamp;
    CaseRecord record;
};

// How an optimistic edit or a deletion ended. On Conflict the record was changed by another
// workstation since it was read, and `fresh` holds it as it is now; on Gone it was deleted.
enum class EditOutcome { Done, Conflict, Gone, Failed };

template <typename Stored>
struct EditResult {
    EditOutcome outcome = EditOutcome::Failed;
    std::optional<Stored> fresh;
    QString error;  // the server's text on Failed
};

// The clinic's patients and cases on the server, read and written with every value bound as a
// parameter. The functions report failures by result with the server's text in the connection's
// lastError().
namespace server {

std::optional<StoredPatient> findPatient(PgConnection& connection, const QString& medicalRecordId);
std::optional<StoredPatient> patientById(PgConnection& connection, std::int64_t id);
// The first patient (in order of adding) with that telephone number.
std::optional<StoredPatient> findPatientByPhone(PgConnection& connection, const QString& phone);

// Stores the patient and the first case in one transaction. When another workstation took the
// case-record number in the meantime, a new number is made and the save is tried again; the
// number stored is written back into both records. Nullopt when nothing was stored.
std::optional<RowStamp> addPatientWithFirstCase(PgConnection& connection, Patient& patient, CaseRecord& firstCase);
std::optional<RowStamp> addCase(PgConnection& connection, const CaseRecord& record);

// Writes the nine personal columns (not the number or the first diagnosis) if the row still has
// the version read.
EditResult<StoredPatient> editPatient(PgConnection& connection, const RowStamp& read, const Patient& patient);
EditResult<StoredCase> editCase(PgConnection& connection, const RowStamp& read, const CaseRecord& record);
// Deletes the case if it still has the version read.
EditResult<StoredCase> deleteCase(PgConnection& connection, const RowStamp& read);
// Deletes the patient and every case with its number in one transaction.
EditResult<StoredPatient> deletePatientWithCases(PgConnection& connection, const RowStamp& read);

std::optional<StoredCase> caseById(PgConnection& connection, std::int64_t id);
// The patient's cases in the order they were added.
std::optional<std::vector<StoredCase>> patientCases(PgConnection& connection, const QString& medicalRecordId);

// Up to `count` rows of the patient list after the patient with key `afterId`, in order of adding.
std::optional<PatientListRows> patientPage(PgConnection& connection, std::int64_t afterId, int count);
std::optional<std::int64_t> countRows(PgConnection& connection, const QString& table);

}  // namespace server
}  // namespace qarn
