#pragma once

#include "records/ReportFields.h"

#include <QString>

namespace qarn {

// The report printer library beside the executable: loaded by its full path at the first print and
// kept loaded. When it or the export cannot be found, an error box names the export and the
// program ends; the call then does nothing (under a test the end returns).
void callPrintReport(const QString& runDirectory, const CaseReportFields& fields);
void callPrintTreatmentReport(const QString& runDirectory, const DisposalFormFields& fields);

}  // namespace qarn
