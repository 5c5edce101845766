#pragma once

namespace qarn {

// Opens CaseViewWindow modally for the patient program().currentMedicalRecordId names.
void openCaseViewWindow();

}  // namespace qarn
