#pragma once

#include <cstddef>

namespace qarn {

// The groups of the patients' columns that the fuzzy searches' index keeps, in this order, whichever
// store reads them: telephone number and name; case-record number; the name's pinyin forms.
enum PatientSearchGroup : std::size_t { PhoneOrNameGroup = 0, RecordNumberGroup = 1, NamePinyinGroup = 2 };

}  // namespace qarn
