#pragma once

namespace qarn {

struct ClinicRecords;

// TemplateWindow's 导出模板: appends every template to the exchange file on the desktop and
// reports where it went.
void exportTemplatesToDesktop(ClinicRecords& records);

// TemplateWindow's 导入模板: asks for an exchange file and appends its templates after a question.
// True when templates were copied (or the copy was tried), so that the list is loaded afresh.
bool importTemplateFile(ClinicRecords& records);

}  // namespace qarn
