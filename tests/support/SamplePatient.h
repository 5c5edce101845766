#pragma once

#include "records/CaseRecord.h"
#include "records/Patient.h"

// The patient and the visit that tests start from, changed field by field where a test needs
// another value. Plain data, for tests with and without windows.
namespace qarn::test {

inline Patient samplePatient() {
    Patient patient;
    patient.name = QStringLiteral("张三");
    patient.gender = 1;
    patient.age = 45;
    patient.nation = QStringLiteral("汉族");
    patient.maritalStatus = 1;
    patient.phone = QStringLiteral("13800001111");
    patient.idCardNo = QStringLiteral("110101197901010011");
    patient.address = QStringLiteral("北京市东城区");
    patient.occupation = QStringLiteral("教师");
    patient.medicalRecordId = QStringLiteral("2024-3-5-9-7-3123456");
    return patient;
}

// A visit of the sample patient with every text filled in.
inline CaseRecord sampleVisit() {
    CaseRecord visit;
    visit.treatmentId = QStringLiteral("T001");
    visit.texts = {QStringLiteral("腰痛三天"), QStringLiteral("弯腰搬物后起病"), QStringLiteral("腰肌紧张"),
                   QStringLiteral("无"),       QStringLiteral("腰肌劳损"),       QStringLiteral("舒筋活络"),
                   QStringLiteral("推拿"),     QStringLiteral("注意休息"),       QStringLiteral("复诊")};
    visit.doctor = QStringLiteral("李医生");
    visit.visitDate = QStringLiteral("2024-03-05 09:07:00");
    visit.medicalRecordId = samplePatient().medicalRecordId;
    visit.age = 44;
    return visit;
}

}  // namespace qarn::test
