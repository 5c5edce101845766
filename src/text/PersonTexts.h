#pragma once

#include <QString>
#include <QStringList>

namespace qarn {

// How the patient and doctor lists show a stored gender: "女" for 1, "男" for anything else.
QString listedGenderText(int storedGender);

// How personal data texts and printouts show a stored gender: "男" for 0, "女" for anything else.
QString genderText(int storedGender);

// 未婚, 已婚, 离异, 丧偶, 其他; the index is the stored code.
const QStringList& maritalStatusNames();

// The name of a stored marital status; "其他" for a code outside the list.
QString maritalStatusText(int storedStatus);

}  // namespace qarn
