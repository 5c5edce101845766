#pragma once

#include <QString>

namespace qarn {

struct ClinicRecords;

// Deletes the patient with that case-record number and all of the patient's cases after
// two confirmations, in one transaction; announces the changed patients after a deletion.
// True when the patient was deleted.
bool deletePatientAfterConfirmation(ClinicRecords& records, const QString& medicalRecordId);

}  // namespace qarn
