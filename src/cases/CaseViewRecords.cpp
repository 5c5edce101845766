#include "cases/CaseViewRecords.h"

#include "ui/ProgramValues.h"

namespace qarn {
namespace {

// Column ordinals of patient_info and cases.
enum PatientColumn {
    PatientName = 1,
    PatientGender,
    PatientAge,
    PatientNation,
    PatientMarital,
    PatientPhone,
    PatientIdCard,
    PatientAddress,
    PatientOccupation
};
enum CaseColumn { CaseTreatmentId = 1, CaseFirstText = 2, CaseDoctor = 11, CaseVisitDate = 12, CaseAge = 14 };

// Reads the case at a record number of the shared cursor, which is open on cases.
std::optional<CaseTextFields> readCaseOnCursor(int recordNo) {
    TableCursor& cursor = program().cursor;
    if (!cursor.gotoRecord(recordNo)) return std::nullopt;
    CaseTextFields visit;
    visit.treatmentId = cursor.readText(CaseTreatmentId);
    for (int i = 0; i < static_cast<int>(visit.texts.size()); ++i) visit.texts[i] = cursor.readText(CaseFirstText + i);
    visit.doctor = cursor.readText(CaseDoctor);
    visit.visitDate = cursor.readText(CaseVisitDate);
    visit.age = cursor.readInt(CaseAge);
    return visit;
}

}  // namespace

QList<PatientVisit> patientVisits(const QString& medicalRecordId) {
    QList<PatientVisit> visits;
    if (!selectTable(CasesTable)) return visits;
    // Uses index uk_case_id2, so a patient's visits are found without walking the whole table.
    Statement* query = program().database.cachedStatement(
        QStringLiteral("SELECT rowid, visit_date FROM cases WHERE medical_record_id = ? ORDER BY rowid"));
    if (!query || !query->bind(1, medicalRecordId)) return visits;
    while (query->step()) {
        const int recordNo = program().cursor.numberOfRowid(query->int64Value(0));
        // A row the cursor's snapshot does not hold is beyond reach by number, as it is for a find.
        if (recordNo == 0) break;
        visits.append({recordNo, query->text(1)});
    }
    query->reset();
    return visits;
}

std::optional<PatientTextFields> findPatientText(const QString& medicalRecordId) {
    TableCursor& cursor = program().cursor;
    if (!selectTable(PatientInfoTable) || !cursor.find(QStringLiteral("medical_record_id = ?"), {medicalRecordId})) {
        return std::nullopt;
    }
    PatientTextFields patient;
    patient.name = cursor.readText(PatientName);
    patient.gender = cursor.readInt(PatientGender);
    patient.age = cursor.readInt(PatientAge);
    patient.nation = cursor.readText(PatientNation);
    patient.maritalStatus = cursor.readInt(PatientMarital);
    patient.phone = cursor.readText(PatientPhone);
    patient.idCardNo = cursor.readText(PatientIdCard);
    patient.address = cursor.readText(PatientAddress);
    patient.occupation = cursor.readText(PatientOccupation);
    return patient;
}

std::optional<CaseTextFields> readCaseTextAt(int recordNo) {
    if (!selectTable(CasesTable)) return std::nullopt;
    return readCaseOnCursor(recordNo);
}

QList<CaseTextFields> readPatientCases(const QString& medicalRecordId) {
    QList<CaseTextFields> cases;
    for (const PatientVisit& visit : patientVisits(medicalRecordId)) {
        std::optional<CaseTextFields> read = readCaseOnCursor(visit.recordNo);
        if (!read) break;
        cases.append(*read);
    }
    return cases;
}

}  // namespace qarn
