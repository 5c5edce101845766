/*
 * Turns stored gender and marital status codes into the Chinese words shown for them; the two
 * gender functions agree on 0 and 1 but part on other codes, a 2 being 男 in one and 女 in the
 * other.
 */
#include "text/PersonTexts.h"

namespace qarn {

QString listedGenderText(int storedGender) {
    return storedGender == 1 ? QStringLiteral("女") : QStringLiteral("男");
}

QString genderText(int storedGender) {
    return storedGender != 0 ? QStringLiteral("女") : QStringLiteral("男");
}

const QStringList& maritalStatusNames() {
    static const QStringList names{QStringLiteral("未婚"), QStringLiteral("已婚"), QStringLiteral("离异"),
                                   QStringLiteral("丧偶"), QStringLiteral("其他")};
    return names;
}

QString maritalStatusText(int storedStatus) {
    const QStringList& names = maritalStatusNames();
    return storedStatus >= 0 && storedStatus < names.size() ? names.at(storedStatus) : names.last();
}

}  // namespace qarn
