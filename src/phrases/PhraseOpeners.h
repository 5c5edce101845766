#pragma once

#include "records/CaseRecord.h"
#include "records/PhraseStore.h"

#include <QString>
#include <array>
#include <optional>

class QTextEdit;
class QWidget;

namespace qarn {

struct ClinicRecords;

// Gives a text field its quick phrases: a right click or the context-menu key (no Shift,
// Ctrl or Alt) opens the picker modally for the category and appends the chosen text to the end
// of the field. Works for QTextEdit and QLineEdit fields.
void installPhrasePicker(ClinicRecords& records, QWidget& field, int phraseCategory);

// The quick phrases of the case texts that have a category, in column order.
void installCasePhrasePickers(ClinicRecords& records, const std::array<QTextEdit*, caseTextFields.size()>& texts);

// Opens the phrase picker for a category; the chosen text, nothing when it closed without one.
std::optional<QString> openPhrasePickerWindow(ClinicRecords& records, int phraseCategory);

// 选项 → 快捷短语管理: the phrase settings window, modally.
void openPhraseSettingsWindow(ClinicRecords& records);

}  // namespace qarn
