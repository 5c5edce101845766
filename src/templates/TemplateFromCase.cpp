/*
 * Turns one stored case into a new template after a confirmation. The case is read by its key,
 * converted by templateFromCase and added to the store; each step that fails shows a message and
 * returns false, so true means that the template was stored.
 */
#include "templates/TemplateOpeners.h"

#include "records/ClinicRecords.h"
#include "records/TemplateStore.h"
#include "ui/Messages.h"

#include <QDebug>

namespace qarn {

bool addCaseAsTemplate(ClinicRecords& records, std::int64_t caseKey) {
    if (!askYesNo(QStringLiteral(
                      "是否要将本病例内容添加为病例模板？\r\n所有通过病例添加的模板都会在病名的前方加新号*做提示。"),
                  QStringLiteral("提示")))
        return false;
    // Key 0 is caught before the store is asked, yet after the question.
    if (caseKey == 0) {
        showInformation(QStringLiteral("请选择病例日期。"));
        return false;
    }
    const StoreResult<CaseRecord> shown = records.store().findCase(caseKey);
    if (!shown) {
        showInformation(QStringLiteral("跳到记录指针失败。"));
        return false;
    }
    const TemplateRecord made = templateFromCase(*shown);
    if (const StoreResult<RecordKey> added = records.store().addTemplate(made); !added) {
        qWarning().noquote() << added.error();
        showError(QStringLiteral("提交病例模板失败，添加失败。"), QStringLiteral("信息："));
        return false;
    }
    showInformation(QStringLiteral("添加病例模板成功。\r\n模板标题/病名：") + made.title);
    return true;
}

}  // namespace qarn
