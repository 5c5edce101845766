#pragma once

#include "records/CaseRecord.h"
#include "records/Patient.h"

#include <QString>

namespace qarn {

// The patient heading of the case viewer's text; a single visit says "年龄：", all visits
// "患者当前年龄：".
QString composePatientHeading(const QString& clinicShortName, const Patient& patient, bool singleVisit);

// One case block of the viewer's text; every heading is written even when its field is empty.
QString composeCaseBlock(const CaseRecord& visit);

}  // namespace qarn
