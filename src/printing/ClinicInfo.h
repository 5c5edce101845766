#pragma once

#include "records/ClinicSettings.h"

#include <QString>

namespace qarn {

// The clinic's own data, kept in section 诊所机构信息 of the settings file. Values are free text
// with no defaults: a key never saved reads as the empty text.
struct ClinicInfo {
    QString name;                 // 诊所名称: title of reports and disposal forms
    QString shortName;            // 诊所简称: heading of the case texts on screen
    QString phone;                // 联系电话
    QString organisationCode;     // 机构代码
    QString legalRepresentative;  // 法人姓名
};

ClinicInfo readClinicInfo(const Settings& settings);

// Name and short name must not be empty; nothing is trimmed, so blanks pass.
bool clinicInfoAcceptable(const ClinicInfo& info);

// Writes the five keys in their fixed order, each value as given (empty values included).
void writeClinicInfo(Settings& settings, const ClinicInfo& info);

}  // namespace qarn
