#pragma once

#include "records/CaseRecord.h"
#include "records/Patient.h"

#include <QString>
#include <optional>

namespace qarn {

// The text of the query's case information: the patient's personal data with the current age,
// then the case with its visit time as stored; without a case only the personal part.
QString composeCaseInfoText(const QString& clinicShortName, const Patient& patient,
                            const std::optional<CaseRecord>& visit);

}  // namespace qarn
