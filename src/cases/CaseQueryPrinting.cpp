#include "cases/CaseQueryPrinting.h"

#include "printing/PrintOpeners.h"
#include "records/ClinicRecords.h"
#include "ui/Messages.h"

#include <QWidget>

namespace qarn {

void printSelectedQueryCase(ClinicRecords& records, QWidget& list, const std::optional<QueryCaseChoice>& chosen,
                            const QString& printDate) {
    // Every print command asks first for a missing clinic name.
    askForClinicName(records.settings());
    if (!chosen) {
        showInformation(QStringLiteral("请在列表中选择您要打印的病例。"), QStringLiteral("提示"));
        list.setFocus(Qt::OtherFocusReason);
        return;
    }
    // The printed patient stays the current one (the report sets it too).
    records.currentMedicalRecordId = chosen->medicalRecordId;
    printQueryCaseReport(records, chosen->medicalRecordId, chosen->caseKey, printDate);
    list.setFocus(Qt::OtherFocusReason);
}

}  // namespace qarn
