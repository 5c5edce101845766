#include "printing/CasePrinting.h"

#include "datastore/SettingsKeys.h"
#include "patients/PatientStore.h"
#include "printing/ClinicInfoWindow.h"
#include "ui/Messages.h"
#include "ui/ProgramValues.h"

namespace qarn {

void askForClinicName() {
    if (!programSettings().read(settingkeys::clinicSection, settingkeys::clinicName).isEmpty()) return;
    MessageRequest question;
    question.text = QStringLiteral(
        "您为添加诊所名称，建议添加诊所信息后在使用打印功能，此时将会在病例/处置单上显示您的诊所名称。\r\n"
        "是否现在添加诊所信息？");
    question.icon = MessageIcon::Question;
    question.buttons = MessageButtons::YesNo;
    if (showMessage(question) == MessageAnswer::Yes) openClinicInfoWindow();
}

PrintedPatient printedPatientOfRecord(const QString& medicalRecordId) {
    PrintedPatient printed;
    if (!findPatientByRecordId(medicalRecordId)) return printed;
    const PatientFields patient = readCurrentPatient();
    static const QStringList maritalWords = {QStringLiteral("未婚"), QStringLiteral("已婚"), QStringLiteral("离异"),
                                             QStringLiteral("丧偶")};
    printed.name = patient.name;
    printed.gender = patient.gender != 0 ? QStringLiteral("女") : QStringLiteral("男");
    printed.phone = patient.phone;
    printed.age = QString::number(patient.age);
    printed.idCardNo = patient.idCardNo;
    printed.nation = patient.nation;
    printed.address = patient.address;
    printed.occupation = patient.occupation;
    printed.maritalStatus = patient.maritalStatus >= 0 && patient.maritalStatus < maritalWords.size()
                                ? maritalWords.at(patient.maritalStatus)
                                : QStringLiteral("其他");
    return printed;
}

}  // namespace qarn
