#pragma once

#include <QString>
#include <optional>

namespace qarn {

// The integer at the start of a text, the way a C library reads one ("19x0" gives 19); 0 when none.
int leadingInteger(const QString& text);

// The form's rule: for a text shorter than 20 characters, current year minus the four
// characters from position 7; the age when it lies in -1..150 (-1 clears the age box).
std::optional<int> ageFromIdCardText(const QString& idCardNo, int currentYear);

// The opening check of a returning patient: for a number of at least 18 characters the age
// that its birth year gives (range not checked); nothing for a shorter number.
std::optional<int> idCardAgeOfRegisteredPatient(const QString& idCardNo, int currentYear);

}  // namespace qarn
