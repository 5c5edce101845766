#pragma once

class QWidget;

namespace qarn {

// Opens the template picker; true when a template was chosen (it is then in
// program().templateHandover).
bool openTemplatePickerWindow();

// The case windows' "导入病例模板": when a template was chosen, fills the nine case fields
// of the window (found by object name) from the handover slots and focuses 编辑框_主诉.
// Closing the picker without a choice leaves the fields as they were.
void importTemplateInto(QWidget& caseWindow);

}  // namespace qarn
