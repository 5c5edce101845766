/*
 * Builds the case viewer's plain text from a patient heading and case blocks, with \r\n as the
 * line break throughout. The heading ends with the title line of the case section and each block
 * ends with a blank line, so blocks can be appended directly after it and after one another.
 */
#include "records/CaseText.h"

#include "text/DateTexts.h"
#include "text/PersonTexts.h"

namespace qarn {

QString composePatientHeading(const QString& clinicShortName, const Patient& patient, bool singleVisit) {
    QString text = clinicShortName + QStringLiteral("患者病例信息\r\n患者个人信息：\r\n姓名：") + patient.name +
                   QStringLiteral("\r\n");
    text += QStringLiteral("性别：") + genderText(patient.gender) + QStringLiteral("\r\n");
    // Only the label depends on singleVisit; the number below is the patient's own age either way,
    // while composeCaseBlock prints the age stored with the case.
    text += singleVisit ? QStringLiteral("年龄：") : QStringLiteral("患者当前年龄：");
    // "名族" is the label the clinic's printed records have always carried.
    text += QString::number(patient.age) + QStringLiteral("\r\n名族：") + patient.nation + QStringLiteral("\r\n");
    text += QStringLiteral("婚姻状况：") + maritalStatusText(patient.maritalStatus) + QStringLiteral("\r\n");
    text += QStringLiteral("手机号：") + patient.phone + QStringLiteral("\r\n身份证号：") + patient.idCardNo +
            QStringLiteral("\r\n家庭住址：") + patient.address + QStringLiteral("\r\n职业：") + patient.occupation +
            QStringLiteral("\r\n\r\n患者病例信息\r\n");
    return text;
}

QString composeCaseBlock(const CaseRecord& visit) {
    QString text = QStringLiteral("诊疗号：") + visit.treatmentId + QStringLiteral("\r\n就诊日期：") +
                   dateTimeText(visit.visitDate) + QStringLiteral("\r\n病例登记年龄：") + QString::number(visit.age);
    // Texts and headings are paired by index, so index 6 puts "处方/处置：" above the prescription,
    // taking the heading and not the entry form's caption.
    for (std::size_t i = 0; i < caseTextFields.size(); ++i) {
        text += QStringLiteral("\r\n") + QString::fromUtf16(caseTextFields[i].heading) + QStringLiteral("：\r\n") +
                visit.texts[i];
    }
    text += QStringLiteral("\r\n诊疗医师：\r\n") + visit.doctor + QStringLiteral("\r\n\r\n");
    return text;
}

}  // namespace qarn
