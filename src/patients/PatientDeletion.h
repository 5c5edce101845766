#pragma once

#include <QString>

namespace qarn {

// Deletes the patient with that case-record number and all of the patient's cases after
// two confirmations, in one transaction; reloads the patient list after a deletion.
// True when the patient was deleted.
bool deletePatientAfterConfirmation(const QString& medicalRecordId);

}  // namespace qarn
