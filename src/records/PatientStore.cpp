/*
 * Finds, adds, changes and deletes patient records through one shared cursor, which is moved to
 * the cases table when a patient's cases are to be deleted. A lookup selects `patient_info` and
 * leaves the cursor on the record it found; reading, editing and deleting then act on that current
 * record, so nothing may move the cursor in between. Adding a patient with a first case, or
 * deleting one with all cases, runs between begin and commit, and a step that fails in there ends
 * in a rollback. The returned values name the step that failed.
 */
#include "records/PatientStore.h"

#include "datastore/Database.h"
#include "datastore/TableCursor.h"
#include "records/CaseStore.h"

namespace qarn {

bool findPatientByRecordId(TableCursor& cursor, Database& database, const QString& medicalRecordId) {
    if (!selectTable(cursor, database, PatientInfoTable)) return false;
    return cursor.find(QStringLiteral("medical_record_id = ?"), {medicalRecordId});
}

// Columns are read by ordinal, so the constants in `patientcolumn` must follow the column order of
// the table. The cursor must already stand on a patient, as it does after a successful
// findPatientByRecordId.
Patient readCurrentPatient(TableCursor& cursor) {
    Patient patient;
    patient.name = cursor.readText(patientcolumn::name);
    patient.gender = cursor.readInt(patientcolumn::gender);
    patient.age = cursor.readInt(patientcolumn::age);
    patient.nation = cursor.readText(patientcolumn::nation);
    patient.maritalStatus = cursor.readInt(patientcolumn::maritalStatus);
    patient.phone = cursor.readText(patientcolumn::phone);
    patient.idCardNo = cursor.readText(patientcolumn::idCardNo);
    patient.address = cursor.readText(patientcolumn::address);
    patient.occupation = cursor.readText(patientcolumn::occupation);
    patient.medicalRecordId = cursor.readText(patientcolumn::medicalRecordId);
    patient.fullSection = cursor.readText(patientcolumn::fullSection);
    return patient;
}

std::optional<Patient> findPatient(TableCursor& cursor, Database& database, const QString& medicalRecordId) {
    if (!findPatientByRecordId(cursor, database, medicalRecordId)) return std::nullopt;
    return readCurrentPatient(cursor);
}

bool findExistingPatient(TableCursor& cursor, Database& database, const QString& name, const QString& phone,
                         const QString& idCardNo, QString& recordId) {
    if (!selectTable(cursor, database, PatientInfoTable)) return false;
    // The name has to match in both branches: the same name with a new phone but the old ID-card
    // number is found, the same phone under another name is not. The placeholders are filled by
    // position, hence the name twice among the four values. `recordId` keeps its old value when
    // nothing is found.
    if (!cursor.find(QStringLiteral("(name = ? AND phone = ?) OR (name = ? AND id_card_no = ?)"),
                     {name, phone, name, idCardNo})) {
        return false;
    }
    recordId = cursor.readText(patientcolumn::medicalRecordId);
    return true;
}

namespace {

// Needs addNew or edit before it and update after it. The chain stops at the first write that
// fails. The record number and first diagnosis are left out so that an update cannot change them;
// addPatientRecord writes these two itself.
bool writePersonalColumns(TableCursor& cursor, const Patient& patient) {
    return cursor.write(patientcolumn::name, patient.name) && cursor.write(patientcolumn::gender, patient.gender) &&
           cursor.write(patientcolumn::age, patient.age) && cursor.write(patientcolumn::nation, patient.nation) &&
           cursor.write(patientcolumn::maritalStatus, patient.maritalStatus) &&
           cursor.write(patientcolumn::phone, patient.phone) &&
           cursor.write(patientcolumn::idCardNo, patient.idCardNo) &&
           cursor.write(patientcolumn::address, patient.address) &&
           cursor.write(patientcolumn::occupation, patient.occupation);
}

bool addPatientRecord(TableCursor& cursor, Database& database, const Patient& patient) {
    if (!selectTable(cursor, database, PatientInfoTable)) return false;
    return cursor.addNew() && writePersonalColumns(cursor, patient) &&
           cursor.write(patientcolumn::medicalRecordId, patient.medicalRecordId) &&
           cursor.write(patientcolumn::fullSection, patient.fullSection) && cursor.update();
}

// Only for use after a successful begin. A rollback that fails is reported beside the original
// failure, not in place of it.
SaveResult failedWithRollback(Database& database, SaveFailure failure) {
    SaveResult result;
    result.failure = failure;
    result.rollbackFailed = !database.rollback();
    return result;
}

}  // namespace

SaveResult addCaseToExistingPatient(TableCursor& cursor, Database& database, const CaseRecord& record,
                                    bool inTransaction) {
    // Without a transaction there is nothing to roll back, so the outcome of the one write is the
    // whole result.
    if (!inTransaction) {
        return {addCaseRecord(cursor, database, record) ? SaveFailure::None : SaveFailure::CaseWrite, false, {}, StoreFailure::Failed};
    }
    if (!database.begin()) return {SaveFailure::Begin, false, {}, StoreFailure::Failed};
    if (!addCaseRecord(cursor, database, record)) return failedWithRollback(database, SaveFailure::CaseWrite);
    if (!database.commit()) {
        // A failed commit leaves the transaction open; end it so that the next save can begin.
        database.rollback();
        return {SaveFailure::Commit, false, {}, StoreFailure::Failed};
    }
    return {};
}

// The patient and the case must carry the same record number, which is not compared here;
// deletePatientWithCases later finds the cases by it.
SaveResult addPatientWithFirstCase(TableCursor& cursor, Database& database, const Patient& patient,
                                   const CaseRecord& firstCase) {
    if (!database.begin()) return {SaveFailure::Begin, false, {}, StoreFailure::Failed};
    if (!addPatientRecord(cursor, database, patient)) return failedWithRollback(database, SaveFailure::PatientWrite);
    if (!addCaseRecord(cursor, database, firstCase)) return failedWithRollback(database, SaveFailure::CaseWrite);
    if (!database.commit()) {
        database.rollback();
        return {SaveFailure::Commit, false, {}, StoreFailure::Failed};
    }
    return {};
}

PatientUpdate updatePatientData(TableCursor& cursor, Database& database, const QString& medicalRecordId,
                                const Patient& patient) {
    // NotFound also stands for a patient table that could not be selected, since the find answers
    // false for both.
    if (!findPatientByRecordId(cursor, database, medicalRecordId)) return PatientUpdate::NotFound;
    if (cursor.edit() && writePersonalColumns(cursor, patient) && cursor.update()) return PatientUpdate::Done;
    return PatientUpdate::Failed;
}

// Takes no database and so cannot select the table itself: the caller must have left the cursor on
// the patient, for instance through findPatient.
bool writeAgeOfCurrentPatient(TableCursor& cursor, int age) {
    return cursor.edit() && cursor.write(patientcolumn::age, age) && cursor.update();
}

DeletionFailure deletePatientWithCases(TableCursor& cursor, Database& database, const QString& medicalRecordId) {
    // The patient is looked up before begin, so an unknown number returns without a transaction to
    // end.
    if (!findPatientByRecordId(cursor, database, medicalRecordId) || !database.begin()) return DeletionFailure::Patient;
    if (!cursor.deleteCurrent()) {
        database.rollback();
        return DeletionFailure::Patient;
    }
    // This moves the shared cursor off the patients, which is possible only now that the patient's
    // own record is deleted.
    if (!selectTable(cursor, database, CasesTable)) {
        database.rollback();
        return DeletionFailure::Cases;
    }
    // A delete leaves no current record, so each find starts again from the first case.
    while (cursor.find(QStringLiteral("medical_record_id = ?"), {medicalRecordId})) {
        // Each round must remove the case it found, or the next find would meet the same one again
        // and the loop would not end. With three cases the find runs four times, the last one
        // finding nothing.
        if (!cursor.deleteCurrent()) {
            database.rollback();
            return DeletionFailure::Cases;
        }
    }
    if (!database.commit()) {
        database.rollback();
        return DeletionFailure::Commit;
    }
    return DeletionFailure::None;
}

}  // namespace qarn
