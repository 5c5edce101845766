/*
 * Offers the clinic window when the stored name is empty; nothing is returned, so a caller that
 * needs the name must read it from the settings afterwards.
 */
#include "printing/PrintOpeners.h"

#include "records/ClinicSettings.h"
#include "ui/Messages.h"

namespace qarn {

void askForClinicName(const Settings& settings) {
    if (!settings.read(settingkeys::clinicSection, settingkeys::clinicName).isEmpty()) return;
    MessageRequest question;
    question.text = QStringLiteral(
        "您为添加诊所名称，建议添加诊所信息后在使用打印功能，此时将会在病例/处置单上显示您的诊所名称。\r\n"
        "是否现在添加诊所信息？");
    question.icon = MessageIcon::Question;
    question.buttons = MessageButtons::YesNo;
    if (showMessage(question) == MessageAnswer::Yes) openClinicInfoWindow(settings);
}

}  // namespace qarn
