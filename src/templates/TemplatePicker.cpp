/*
 * Fills the case fields from the picked template. Every pointer in the array must be valid;
 * setPlainText also resets each field's undo history.
 */
#include "templates/TemplateOpeners.h"

#include <QTextEdit>

namespace qarn {

void importTemplateInto(ClinicRecords& records, const std::array<QTextEdit*, caseTextFields.size()>& texts) {
    const std::optional<CaseTexts> chosen = openTemplatePickerWindow(records);
    if (!chosen) return;
    for (std::size_t slot = 0; slot < texts.size(); ++slot) texts[slot]->setPlainText((*chosen)[slot]);
    texts[0]->setFocus();
}

}  // namespace qarn
