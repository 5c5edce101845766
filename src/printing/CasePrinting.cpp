#include "printing/CasePrinting.h"

#include "datastore/SettingsKeys.h"
#include "patients/PatientStore.h"
#include "printing/ClinicInfoWindow.h"
#include "text/PersonTexts.h"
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
    const std::optional<PatientFields> patient = findPatientFields(medicalRecordId);
    if (!patient) return printed;
    printed.name = patient->name;
    printed.gender = genderText(patient->gender);
    printed.phone = patient->phone;
    printed.age = QString::number(patient->age);
    printed.idCardNo = patient->idCardNo;
    printed.nation = patient->nation;
    printed.address = patient->address;
    printed.occupation = patient->occupation;
    printed.maritalStatus = maritalStatusText(patient->maritalStatus);
    return printed;
}

}  // namespace qarn
