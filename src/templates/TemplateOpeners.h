#pragma once

#include "records/CaseRecord.h"

#include <array>
#include <cstdint>
#include <optional>

class QTextEdit;

namespace qarn {

struct ClinicRecords;

// 选项 → 病例模板管理: the template list, modally.
void openTemplateWindow(ClinicRecords& records);

// Opens the template picker; the chosen template's nine case texts, nothing when it closed
// without a choice.
std::optional<CaseTexts> openTemplatePickerWindow(ClinicRecords& records);

// The case windows' "导入病例模板": when a template was chosen, fills the nine case fields from it
// and focuses the first. Closing the picker without a choice leaves the fields as they were.
void importTemplateInto(ClinicRecords& records, const std::array<QTextEdit*, caseTextFields.size()>& texts);

// The viewer's "添加为模板": asks first, then turns the case with that stable id into a case
// template titled "*" + its diagnosis. A key of 0 says that no single case is on show. True when the template was stored; the viewer then closes.
bool addCaseAsTemplate(ClinicRecords& records, std::int64_t caseKey);

}  // namespace qarn
