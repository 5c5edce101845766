/*
 * Derives an age from the birth year inside an ID card text by plain subtraction of years, without
 * regard to month and day. Both age functions share the number parser and differ in which lengths
 * and results they accept.
 */
#include "records/IdentityCard.h"

namespace qarn {

int leadingInteger(const QString& text) {
    int position = 0;
    while (position < text.size() && text.at(position).isSpace()) ++position;
    bool negative = false;
    if (position < text.size() && (text.at(position) == u'-' || text.at(position) == u'+')) {
        negative = text.at(position) == u'-';
        ++position;
    }
    long long value = 0;
    // Only ASCII digits count, so a full-width digit ends the number like a letter does.
    while (position < text.size() && text.at(position) >= u'0' && text.at(position) <= u'9' && value < 1000000000) {
        value = value * 10 + (text.at(position).unicode() - u'0');
        ++position;
    }
    return static_cast<int>(negative ? -value : value);
}

std::optional<int> ageFromIdCardText(const QString& idCardNo, int currentYear) {
    if (idCardNo.size() >= 20) return std::nullopt;
    // Position 6 counts from zero: a birth year of 1990 gives 34 in 2024. With six characters or
    // fewer the slice is empty and reads as 0, and the resulting 2024 fails the range check below.
    const int age = currentYear - leadingInteger(idCardNo.mid(6, 4));
    if (age < -1 || age > 150) return std::nullopt;
    return age;
}

std::optional<int> idCardAgeOfRegisteredPatient(const QString& idCardNo, int currentYear) {
    if (idCardNo.size() < 18) return std::nullopt;
    return currentYear - leadingInteger(idCardNo.mid(6, 4));
}

}  // namespace qarn
