#include "templates/TemplateOpeners.h"

#include "records/CaseStore.h"
#include "records/ClinicRecords.h"
#include "records/TemplateStore.h"
#include "ui/Messages.h"

namespace qarn {

bool addCaseAsTemplate(ClinicRecords& records, int caseRecordNo) {
    if (!askYesNo(QStringLiteral(
                      "是否要将本病例内容添加为病例模板？\r\n所有通过病例添加的模板都会在病名的前方加新号*做提示。"),
                  QStringLiteral("提示")))
        return false;
    if (caseRecordNo == 0) {
        showInformation(QStringLiteral("请选择病例日期。"));
        return false;
    }
    const std::optional<CaseRecord> shown = readCaseAt(records.cursor, records.database, caseRecordNo);
    if (!shown) {
        showInformation(QStringLiteral("跳到记录指针失败。"));
        return false;
    }
    const TemplateRecord made = templateFromCase(*shown);
    if (!records.selectTable(CaseTemplatesTable) || !records.cursor.addNew() || !writeTemplate(records.cursor, made)) {
        showError(QStringLiteral("提交病例模板失败，添加失败。"), QStringLiteral("信息："));
        return false;
    }
    showInformation(QStringLiteral("添加病例模板成功。\r\n模板标题/病名：") + made.title);
    return true;
}

}  // namespace qarn
