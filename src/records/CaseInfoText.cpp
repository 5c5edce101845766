#include "records/CaseInfoText.h"

#include "datastore/TableCursor.h"
#include "records/CaseStore.h"
#include "records/PatientStore.h"
#include "text/PersonTexts.h"

namespace qarn {

QString composeCaseInfoText(const QString& clinicShortName, const Patient& patient, const QString& patientAge,
                            const std::optional<CaseRecord>& visit, const QString& visitAge) {
    // Unlike the viewer's text, a blank line follows the heading, the age is always the current
    // one and the visit time is shown as stored.
    QString text = clinicShortName + QStringLiteral("患者病例信息\r\n患者个人信息：\r\n\r\n姓名：") + patient.name +
                   QStringLiteral("\r\n性别：") + genderText(patient.gender) + QStringLiteral("\r\n患者当前年龄：") +
                   patientAge + QStringLiteral("\r\n名族：") + patient.nation +
                   QStringLiteral("\r\n婚姻状况：") + maritalStatusText(patient.maritalStatus) +
                   QStringLiteral("\r\n手机号：") + patient.phone + QStringLiteral("\r\n身份证号：") +
                   patient.idCardNo + QStringLiteral("\r\n家庭住址：") + patient.address +
                   QStringLiteral("\r\n职业：") + patient.occupation + QStringLiteral("\r\n\r\n患者病例信息\r\n");
    if (!visit) return text;
    text += QStringLiteral("诊疗号：") + visit->treatmentId + QStringLiteral("\r\n就诊日期：") + visit->visitDate +
            QStringLiteral("\r\n病例登记年龄：") + visitAge;
    for (std::size_t i = 0; i < caseTextFields.size(); ++i) {
        text += QStringLiteral("\r\n") + QString::fromUtf16(caseTextFields[i].heading) + QStringLiteral("：\r\n") +
                visit->texts[i];
    }
    return text + QStringLiteral("\r\n诊疗医师：\r\n") + visit->doctor;
}

std::optional<QString> readCaseInfoText(TableCursor& cursor, Database& database, const QString& clinicShortName,
                                        const QString& medicalRecordId, std::int64_t caseKey) {
    const std::optional<Patient> patient = findPatient(cursor, database, medicalRecordId);
    if (!patient) return std::nullopt;
    // Still on the patient's row: a NULL age reads as the empty text, any other text as it is.
    const QString patientAge = cursor.readText(patientcolumn::age);
    const std::optional<CaseRecord> visit = readCaseWithRowid(cursor, database, caseKey);
    const QString visitAge = visit ? cursor.readText(casecolumn::age) : QString();
    return composeCaseInfoText(clinicShortName, *patient, patientAge, visit, visitAge);
}

}  // namespace qarn
