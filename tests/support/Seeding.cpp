/*
 * Writes test rows and reads them back with plain SQL statements. The seed functions go through
 * runSql with bound values, and rowCount goes through queryColumn, so errors surface in two ways:
 * false from a write, an empty list or 0 from a read. The tables must exist beforehand.
 */
#include "support/Seeding.h"

namespace qarn::test {

QStringList queryColumn(Database& database, const QString& sql, const SqlValues& values) {
    Statement statement(database.connection(), sql);
    QStringList texts;
    // A failed bind gives an empty list, which a caller cannot tell from a query without rows.
    if (!statement.bindAll(values)) return texts;
    while (statement.step()) texts.append(statement.text(0));
    return texts;
}

bool runSql(Database& database, const QString& sql, const SqlValues& values) {
    Statement statement(database.connection(), sql);
    // The checks short-circuit, so a statement that did not prepare is never bound or run.
    return statement.isValid() && statement.bindAll(values) && statement.run();
}

int rowCount(Database& database, const QString& table) {
    // A table name cannot be a bound parameter, so it is joined into the text and must be a plain
    // identifier. If the query fails, value(0) is an empty string and the count reads 0.
    return queryColumn(database, QStringLiteral("SELECT count(*) FROM ") + table).value(0).toInt();
}

bool seedPatient(Database& database, const Patient& p) {
    return runSql(database,
                  QStringLiteral("INSERT INTO patient_info (name, gender, age, nation, marital_status, phone, id_card_no, "
                                 "address, occupation, medical_record_id, full_section) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {p.name, p.gender, p.age, p.nation, p.maritalStatus, p.phone, p.idCardNo, p.address, p.occupation,
                   p.medicalRecordId, p.fullSection});
}

bool seedCase(Database& database, const CaseRecord& c) {
    // The nine texts fill chief_complaint to remarks in index order, so texts[4] is the diagnosis.
    // Changing the order of either list shifts values into the wrong columns.
    return runSql(database,
                  QStringLiteral("INSERT INTO cases (treatment_id, chief_complaint, present_illness, physical_exam, past_history, "
                                 "diagnosis, treatment_principle, prescription_treatment, doctor_note, remarks, doctor, "
                                 "visit_date, medical_record_id, age) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {c.treatmentId, c.texts[0], c.texts[1], c.texts[2], c.texts[3], c.texts[4], c.texts[5], c.texts[6],
                   c.texts[7], c.texts[8], c.doctor, c.visitDate, c.medicalRecordId, c.age});
}

bool seedDoctor(Database& database, const QString& name) {
    return runSql(database, QStringLiteral("INSERT INTO doctors (name) VALUES (?)"), {name});
}

QStringList caseRowTexts(Database& database, qint64 rowid) {
    Statement statement(database.connection(), QStringLiteral("SELECT * FROM cases WHERE rowid = ?"));
    QStringList texts;
    if (!statement.bindAll({rowid}) || !statement.step()) return texts;
    // 14 is the number of columns that seedCase fills; SELECT * returns them in the order the
    // table declares them.
    for (int column = 0; column < 14; ++column) texts.append(statement.text(column));
    return texts;
}

void seedPatientWithTwoVisits(Database& database, const QString& doctor) {
    Patient patient;
    patient.name = QStringLiteral("张三");
    patient.medicalRecordId = QStringLiteral("P1");
    seedPatient(database, patient);
    CaseRecord record;
    record.medicalRecordId = QStringLiteral("P1");
    record.visitDate = QStringLiteral("2024-03-05 09:07:00");
    // The same record is stored twice, with P1 tying both visits to the patient, so the two rows
    // carry equal values. The results of the seed calls are not checked here.
    seedCase(database, record);
    seedCase(database, record);
    seedDoctor(database, doctor);
}

}  // namespace qarn::test
