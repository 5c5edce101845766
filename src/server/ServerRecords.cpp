/*
 * Reads and writes patients and their cases through one connection, turning result rows into
 * records and records into numbered parameters. Edits and deletions carry the stamp from an
 * earlier read and take effect only if the row still has that version; otherwise the row is read
 * again to tell a conflict from a deletion. Writes run inside a transaction that must be committed
 * before success is reported. The column lists, the row readers and the parameter builders depend
 * on one another's order, so a column added to one has to be added to the others at the same
 * place.
 */
#include "server/ServerRecords.h"

#include "platform/Clock.h"
#include "records/RecordNumbers.h"
#include "server/PgConnection.h"
#include "text/PersonTexts.h"

#include <QDebug>

namespace qarn::server {

namespace {

// Bounds the retries in addPatientWithFirstCase, so repeated collisions end in a failure instead
// of an endless loop.
constexpr int medicalRecordIdAttempts = 20;

// patientAt reads these by position, from id at 0 to full_section at 12; a column put in the
// middle shifts those after it.
const char patientColumns[] =
    "id, row_version, name, gender, age, nation, marital_status, phone, id_card_no, address, occupation, "
    "medical_record_id, full_section";

// caseAt reads these by position. The nine texts from chief_complaint to remarks fill 3 to 11,
// which puts doctor at 12 and age at 15.
const char caseColumns[] =
    "id, row_version, treatment_id, chief_complaint, present_illness, physical_exam, past_history, diagnosis, "
    "treatment_principle, prescription_treatment, doctor_note, remarks, doctor, visit_date, medical_record_id, age";

// Narrows the 64-bit number of the result to int; meant for the columns created as integer, not
// for ids or versions.
int integerAt(const PgResult& result, int row, int column) {
    return static_cast<int>(result.number(row, column));
}

StoredPatient patientAt(const PgResult& result, int row) {
    StoredPatient stored;
    stored.stamp = {result.number(row, 0), result.number(row, 1)};
    Patient& p = stored.patient;
    p.name = result.text(row, 2);
    p.gender = integerAt(result, row, 3);
    p.age = integerAt(result, row, 4);
    p.nation = result.text(row, 5);
    p.maritalStatus = integerAt(result, row, 6);
    p.phone = result.text(row, 7);
    p.idCardNo = result.text(row, 8);
    p.address = result.text(row, 9);
    p.occupation = result.text(row, 10);
    p.medicalRecordId = result.text(row, 11);
    p.fullSection = result.text(row, 12);
    return stored;
}

StoredCase caseAt(const PgResult& result, int row) {
    StoredCase stored;
    stored.stamp = {result.number(row, 0), result.number(row, 1)};
    CaseRecord& c = stored.record;
    c.treatmentId = result.text(row, 2);
    // The texts must stand in the record in the order of caseColumns: texts[0] comes from column 3
    // and texts[8] from column 11.
    for (std::size_t i = 0; i < c.texts.size(); ++i) c.texts[i] = result.text(row, 3 + static_cast<int>(i));
    c.doctor = result.text(row, 12);
    c.visitDate = result.text(row, 13);
    c.medicalRecordId = result.text(row, 14);
    c.age = integerAt(result, row, 15);
    return stored;
}

// Binds $1 to $9 in the order shared by the insert and the update of patient_info. The callers
// append their own values from $10 on: the number and full section for an insert, the id and
// version for an update.
PgParams personalParams(const Patient& p) {
    PgParams params;
    params.add(p.name).add(p.gender).add(p.age).add(p.nation).add(p.maritalStatus).add(p.phone).add(p.idCardNo)
        .add(p.address).add(p.occupation);
    return params;
}

// Binds $1 to $14 for both the insert and the update of a case: the treatment id, nine texts as $2
// to $10, then four more values. editCase appends the id and version as $15 and $16.
PgParams caseParams(const CaseRecord& c) {
    PgParams params;
    params.add(c.treatmentId);
    for (const QString& text : c.texts) params.add(text);
    params.add(c.doctor).add(c.visitDate).add(c.medicalRecordId).add(c.age);
    return params;
}

// An empty result stands for a failed query as well as for no such row; the return value alone
// doesn't tell them apart.
std::optional<StoredPatient> onePatient(PgConnection& connection, const QByteArray& sql, const PgParams& params) {
    const PgResult result = connection.exec(sql.constData(), params);
    if (!result.ok() || result.rows() == 0) return std::nullopt;
    return patientAt(result, 0);
}

// RETURNING sees the row after the BEFORE trigger has stamped it, so the version handed back is
// the one a later edit has to match.
const char insertCase[] =
    "INSERT INTO cases (treatment_id, chief_complaint, present_illness, physical_exam, past_history, diagnosis, "
    "treatment_principle, prescription_treatment, doctor_note, remarks, doctor, visit_date, medical_record_id, age) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14) RETURNING id, row_version";

// Opens no transaction of its own: the caller starts one and commits it, which lets the first case
// be stored together with its patient.
std::optional<RowStamp> insertCaseRow(PgConnection& connection, const CaseRecord& record) {
    const PgResult result = connection.exec(insertCase, caseParams(record));
    if (!result.ok() || result.rows() != 1) return std::nullopt;
    return RowStamp{result.number(0, 0), result.number(0, 1)};
}

// What an edit that found no row with the version read ran into: the row as it is now, or none.
template <typename Stored>
EditResult<Stored> missedEdit(std::optional<Stored> fresh) {
    EditResult<Stored> result;
    result.outcome = fresh ? EditOutcome::Conflict : EditOutcome::Gone;
    result.fresh = std::move(fresh);
    return result;
}

// The outcome stays at its default, Failed. The type has to be named at the call, since no
// argument lets the compiler deduce it.
template <typename Stored>
EditResult<Stored> failedEdit(PgConnection& connection) {
    EditResult<Stored> result;
    result.error = connection.lastError();
    return result;
}

}  // namespace

std::optional<StoredPatient> findPatient(PgConnection& connection, const QString& medicalRecordId) {
    return onePatient(connection,
                      QByteArray("SELECT ") + patientColumns + " FROM patient_info WHERE medical_record_id = $1",
                      PgParams().add(medicalRecordId));
}

std::optional<StoredPatient> patientById(PgConnection& connection, std::int64_t id) {
    return onePatient(connection, QByteArray("SELECT ") + patientColumns + " FROM patient_info WHERE id = $1",
                      PgParams().add(id));
}

std::optional<StoredPatient> findPatientByPhone(PgConnection& connection, const QString& phone) {
    return onePatient(connection,
                      QByteArray("SELECT ") + patientColumns + " FROM patient_info WHERE phone = $1 ORDER BY id LIMIT 1",
                      PgParams().add(phone));
}

std::optional<RowStamp> addPatientWithFirstCase(PgConnection& connection, Patient& patient, CaseRecord& firstCase) {
    for (int attempt = 0; attempt < medicalRecordIdAttempts; ++attempt) {
        // Each attempt needs a new transaction, because PostgreSQL refuses further statements in
        // one where a statement has failed. The object belongs to the loop body, so continue
        // destroys it before the next one starts.
        PgWriteTransaction transaction(connection);
        if (!transaction.started()) return std::nullopt;
        // Built again on each attempt, so that a number made after a collision is the one bound.
        PgParams params = personalParams(patient);
        params.add(patient.medicalRecordId).add(patient.fullSection);
        const PgResult inserted = connection.exec(
            "INSERT INTO patient_info (name, gender, age, nation, marital_status, phone, id_card_no, address, "
            "occupation, medical_record_id, full_section) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) "
            "RETURNING id, row_version",
            params);
        if (!inserted.ok()) {
            // Only a duplicate key is worth another attempt; other errors would not be cured by a
            // new number.
            if (inserted.sqlState() != uniqueViolation) return std::nullopt;
            // Another workstation gave the same number in the same second: the next one.
            patient.medicalRecordId = makeMedicalRecordId(currentDateTime());
            // Cases are tied to a patient by this number alone, so a case left with the old one
            // would be listed under the other patient. Both records keep the new number even if a
            // later step fails.
            firstCase.medicalRecordId = patient.medicalRecordId;
            continue;
        }
        // The patient row is not committed until its first case is in, so a failure here returns
        // before either is kept.
        if (!insertCaseRow(connection, firstCase) || !transaction.commit()) return std::nullopt;
        return RowStamp{inserted.number(0, 0), inserted.number(0, 1)};
    }
    qWarning().noquote() << "no unused case-record number after" << medicalRecordIdAttempts << "attempts";
    return std::nullopt;
}

std::optional<RowStamp> addCase(PgConnection& connection, const CaseRecord& record) {
    PgWriteTransaction transaction(connection);
    if (!transaction.started()) return std::nullopt;
    const std::optional<RowStamp> stamp = insertCaseRow(connection, record);
    if (!stamp || !transaction.commit()) return std::nullopt;
    return stamp;
}

// The version test is part of the UPDATE itself, so no other write can slip in between test and
// change. If version 3 was read and another workstation has since saved, the row has version 4, no
// row matches, and the result is a conflict carrying the current row.
EditResult<StoredPatient> editPatient(PgConnection& connection, const RowStamp& read, const Patient& patient) {
    PgWriteTransaction transaction(connection);
    if (!transaction.started()) return failedEdit<StoredPatient>(connection);
    PgParams params = personalParams(patient);
    params.add(read.id).add(read.rowVersion);
    const PgResult updated = connection.exec(
        "UPDATE patient_info SET name = $1, gender = $2, age = $3, nation = $4, marital_status = $5, phone = $6, "
        "id_card_no = $7, address = $8, occupation = $9 WHERE id = $10 AND row_version = $11",
        params);
    if (!updated.ok()) return failedEdit<StoredPatient>(connection);
    if (updated.affectedRows() == 0) return missedEdit(patientById(connection, read.id));
    if (!transaction.commit()) return failedEdit<StoredPatient>(connection);
    // Read again after the commit to hand back the raised version, which the next edit needs. The
    // edit counts as Done even if this read finds nothing, so fresh may be empty here.
    return {EditOutcome::Done, patientById(connection, read.id), {}};
}

// Works as editPatient does, but rewrites all fourteen columns, the case-record number among them,
// so the caller must pass a complete record and not just the changed fields.
EditResult<StoredCase> editCase(PgConnection& connection, const RowStamp& read, const CaseRecord& record) {
    PgWriteTransaction transaction(connection);
    if (!transaction.started()) return failedEdit<StoredCase>(connection);
    PgParams params = caseParams(record);
    params.add(read.id).add(read.rowVersion);
    const PgResult updated = connection.exec(
        "UPDATE cases SET treatment_id = $1, chief_complaint = $2, present_illness = $3, physical_exam = $4, "
        "past_history = $5, diagnosis = $6, treatment_principle = $7, prescription_treatment = $8, "
        "doctor_note = $9, remarks = $10, doctor = $11, visit_date = $12, medical_record_id = $13, age = $14 "
        "WHERE id = $15 AND row_version = $16",
        params);
    if (!updated.ok()) return failedEdit<StoredCase>(connection);
    if (updated.affectedRows() == 0) return missedEdit(caseById(connection, read.id));
    if (!transaction.commit()) return failedEdit<StoredCase>(connection);
    return {EditOutcome::Done, caseById(connection, read.id), {}};
}

EditResult<StoredCase> deleteCase(PgConnection& connection, const RowStamp& read) {
    PgWriteTransaction transaction(connection);
    if (!transaction.started()) return failedEdit<StoredCase>(connection);
    const PgResult deleted = connection.exec("DELETE FROM cases WHERE id = $1 AND row_version = $2",
                                             PgParams().add(read.id).add(read.rowVersion));
    if (!deleted.ok()) return failedEdit<StoredCase>(connection);
    // No row deleted means the version moved on or the case is already gone; reading it by id
    // decides which.
    if (deleted.affectedRows() == 0) return missedEdit(caseById(connection, read.id));
    if (!transaction.commit()) return failedEdit<StoredCase>(connection);
    return {EditOutcome::Done, std::nullopt, {}};
}

// The version test covers the patient row only; its cases are deleted whatever versions they have.
// The patient goes first, so a stale stamp returns before a case is touched.
EditResult<StoredPatient> deletePatientWithCases(PgConnection& connection, const RowStamp& read) {
    PgWriteTransaction transaction(connection);
    if (!transaction.started()) return failedEdit<StoredPatient>(connection);
    const PgResult deleted = connection.exec(
        "DELETE FROM patient_info WHERE id = $1 AND row_version = $2 RETURNING medical_record_id",
        PgParams().add(read.id).add(read.rowVersion));
    if (!deleted.ok()) return failedEdit<StoredPatient>(connection);
    if (deleted.rows() == 0) return missedEdit(patientById(connection, read.id));
    // The number comes from the deleted row through RETURNING, since the stamp holds only the id
    // and version.
    if (!connection.run("DELETE FROM cases WHERE medical_record_id = $1", PgParams().add(deleted.text(0, 0))) ||
        !transaction.commit())
        return failedEdit<StoredPatient>(connection);
    return {EditOutcome::Done, std::nullopt, {}};
}

std::optional<StoredCase> caseById(PgConnection& connection, std::int64_t id) {
    const PgResult result =
        connection.exec((QByteArray("SELECT ") + caseColumns + " FROM cases WHERE id = $1").constData(),
                        PgParams().add(id));
    if (!result.ok() || result.rows() == 0) return std::nullopt;
    return caseAt(result, 0);
}

std::optional<std::vector<StoredCase>> patientCases(PgConnection& connection, const QString& medicalRecordId) {
    const PgResult result = connection.exec(
        (QByteArray("SELECT ") + caseColumns + " FROM cases WHERE medical_record_id = $1 ORDER BY id").constData(),
        PgParams().add(medicalRecordId));
    // A patient without cases gives an empty list; an empty optional means that the query failed.
    if (!result.ok()) return std::nullopt;
    std::vector<StoredCase> cases;
    cases.reserve(static_cast<std::size_t>(result.rows()));
    for (int row = 0; row < result.rows(); ++row) cases.push_back(caseAt(result, row));
    return cases;
}

// Pages by key and not by offset, so deletions between two calls don't shift the next page. With
// ids 1, 2, 5 and 6, afterId 2 and count 2 give 5 and 6; the last id returned is the next afterId.
std::optional<PatientListRows> patientPage(PgConnection& connection, std::int64_t afterId, int count) {
    const PgResult result = connection.exec(
        "SELECT id, name, gender, phone, medical_record_id, full_section FROM patient_info WHERE id > $1 "
        "ORDER BY id LIMIT $2",
        PgParams().add(afterId).add(count));
    if (!result.ok()) return std::nullopt;
    PatientListRows page;
    for (int row = 0; row < result.rows(); ++row) {
        // The two lists run in parallel: the id at one position belongs to the row at the same
        // position.
        page.rowids.push_back(result.number(row, 0));
        page.rows.push_back({result.text(row, 1), listedGenderText(integerAt(result, row, 2)), result.text(row, 3),
                             result.text(row, 4), result.text(row, 5)});
    }
    return page;
}

// A table name can't be bound as a parameter, so the server first quotes it as an identifier and
// the result is put into the second statement's text.
std::optional<std::int64_t> countRows(PgConnection& connection, const QString& table) {
    // The table name comes from the program's own list, never from the user; quoted all the same.
    const PgResult quoted = connection.exec("SELECT quote_ident($1)", PgParams().add(table));
    if (!quoted.ok()) return std::nullopt;
    const PgResult result =
        connection.exec((QStringLiteral("SELECT count(*) FROM ") + quoted.text(0, 0)).toUtf8().constData());
    if (!result.ok()) return std::nullopt;
    return result.number(0, 0);
}

}  // namespace qarn::server
