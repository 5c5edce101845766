/*
 * Builds the plain text of a patient's cases from one patient part and a block for each visit.
 * Both functions just join their arguments with fixed labels and "\r\n" breaks. The patient part
 * ends with the heading of the cases and each block with an empty line, so blocks can be appended
 * one after another.
 */
#include "cases/CaseTextComposer.h"

#include "text/DateTexts.h"

namespace qarn {
namespace {

QString maritalStatusText(int status) {
    switch (status) {
        case 0:
            return QStringLiteral("未婚");
        case 1:
            return QStringLiteral("已婚");
        case 2:
            return QStringLiteral("离异");
        case 3:
            return QStringLiteral("丧偶");
        // Any status outside 0 to 3 reads as "other", so an unexpected value still gives a
        // complete line.
        default:
            return QStringLiteral("其他");
    }
}

}  // namespace

QString composePatientPart(const QString& clinicShortName, const PatientTextFields& patient, bool singleVisit) {
    QString text = clinicShortName + QStringLiteral("患者病例信息\r\n患者个人信息：\r\n姓名：") + patient.name +
                   QStringLiteral("\r\n");
    // Only 0 is written as male; every other value is written as female.
    text += patient.gender != 0 ? QStringLiteral("性别：女\r\n") : QStringLiteral("性别：男\r\n");
    text += singleVisit ? QStringLiteral("年龄：") : QStringLiteral("患者当前年龄：");
    // "名族" is the label the clinic's printed records have always carried.
    text += QString::number(patient.age) + QStringLiteral("\r\n名族：") + patient.nation + QStringLiteral("\r\n");
    text += QStringLiteral("婚姻状况：") + maritalStatusText(patient.maritalStatus) + QStringLiteral("\r\n");
    text += QStringLiteral("手机号：") + patient.phone + QStringLiteral("\r\n身份证号：") + patient.idCardNo +
            QStringLiteral("\r\n家庭住址：") + patient.address + QStringLiteral("\r\n职业：") + patient.occupation +
            QStringLiteral("\r\n\r\n患者病例信息\r\n");
    return text;
}

QString composeCaseBlock(const CaseTextFields& visit) {
    static const std::array<const char16_t*, 9> headings = {
        u"\r\n主诉：\r\n",     u"\r\n现病史：\r\n",    u"\r\n体格检查：\r\n", u"\r\n既往史：\r\n", u"\r\n诊断：\r\n",
        u"\r\n治疗原则：\r\n", u"\r\n处方/处置：\r\n", u"\r\n医生批注：\r\n", u"\r\n备注：\r\n"};
    QString text = QStringLiteral("诊疗号：") + visit.treatmentId + QStringLiteral("\r\n就诊日期：") +
                   dateTimeText(visit.visitDate) + QStringLiteral("\r\n病例登记年龄：") + QString::number(visit.age);
    // Headings and texts are paired by index, so both must keep column order: heading 4 is the
    // diagnosis, as is texts[4]. Each heading begins with its own break, which ends the preceding
    // text, so the texts need no trailing one.
    for (std::size_t i = 0; i < headings.size(); ++i) text += QString::fromUtf16(headings[i]) + visit.texts[i];
    text += QStringLiteral("\r\n诊疗医师：\r\n") + visit.doctor + QStringLiteral("\r\n\r\n");
    return text;
}

}  // namespace qarn
