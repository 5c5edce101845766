/*
 * Copies case templates between the record store and an exchange file, in either direction. Each
 * command opens its file first and stops with a message of its own for each kind of opening
 * failure. The copy itself runs in the store, which is handed the open file and a callback that
 * drives a progress dialog. A sound cue starts before the copy and is stopped after it.
 */
#include "templates/TemplateExchangeCommands.h"

#include "platform/Sound.h"
#include "records/ClinicRecords.h"
#include "records/TemplateExchange.h"
#include "ui/FileDialog.h"
#include "ui/Messages.h"
#include "ui/SoundCues.h"

#include <QDir>
#include <QProgressDialog>
#include <algorithm>
#include <memory>

namespace qarn {
namespace {

const QString infoTitle = QStringLiteral("信息：");
const QString copyingSound = QStringLiteral("正在导入数据.wav");

// A progress dialog for a copy of more than one batch; a smaller copy is over before it could be read.
class CopyProgressDialog {
public:
    explicit CopyProgressDialog(QString label) : label_(std::move(label)) {}

    // The returned function holds a bare pointer to this object, so the object must outlive the
    // copy that calls it.
    CopyProgress callback() {
        return [this](int stored, int total) { show(stored, total); };
    }

private:
    // Creates the dialog on the first report that needs it. A total of exactly exchangeBatchRows
    // still shows nothing; one row more does.
    void show(int stored, int total) {
        if (total <= exchangeBatchRows) return;
        if (!dialog_) {
            // The null QString as button text leaves out the Cancel button.
            dialog_ = std::make_unique<QProgressDialog>(label_, QString(), 0, total);
            dialog_->setObjectName(QStringLiteral("进度_病例模板"));
            dialog_->setWindowTitle(infoTitle);
            dialog_->setWindowModality(Qt::ApplicationModal);
            // Without this, Qt holds the dialog back until it estimates that the work takes long
            // enough.
            dialog_->setMinimumDuration(0);
            // Reaching the maximum would otherwise hide the dialog; it stays up until its owner is
            // destroyed.
            dialog_->setAutoClose(false);
            dialog_->setMinimumWidth(600);
        }
        // A modal progress dialog handles the pending events here, so the window is redrawn.
        dialog_->setValue(std::min(stored, total));
    }

    QString label_;
    std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace

// The path is worked out once, so the file that is opened and the name shown at the end are the
// same.
void exportTemplatesToDesktop(ClinicRecords& records) {
    const QString fileName = exportFilePath(exchangeFolder(), exchangeAccountName());
    TemplateExportFile file;
    switch (file.open(fileName)) {
        case TemplateExportFile::Opening::Opened:
            break;
        case TemplateExportFile::Opening::FileFailed:
            showError(QStringLiteral("导出文件创建失败："), infoTitle);
            return;
        case TemplateExportFile::Opening::TableFailed:
            showError(QStringLiteral("表创建失败。"), infoTitle);
            return;
        case TemplateExportFile::Opening::TableUnusable:
            showError(QStringLiteral("打开新表失败。"), infoTitle);
            return;
    }
    playCue(copyingSound, true);
    CopyResult copied;
    {
        // The inner block destroys the progress dialog before a message box can open over it.
        CopyProgressDialog progress(QStringLiteral("正在导出病例模板，请稍候……"));
        copied = records.store().exportTemplates(file, progress.callback());
    }
    if (copied.failed) showInformation(QStringLiteral("提交失败。"), infoTitle);
    file.close();
    stopSound();
    showInformation(QStringLiteral("病例模板导出成功！\r\n导出文件名为：") + QDir::toNativeSeparators(fileName),
                    infoTitle);
}

// Nothing is written to the store until the file has opened, holds at least one row and the user
// has agreed. Each exit before that point returns false, so the caller keeps its list as it is.
bool importTemplateFile(ClinicRecords& records) {
    const std::optional<QString> chosen = askForFile({.objectName = QStringLiteral("通用对话框_模板文件"),
                                                      .title = QStringLiteral("浏览模板文件..."),
                                                      .startFolder = exchangeFolder(),
                                                      .filter = QStringLiteral("备份文件(*.db)")});
    if (!chosen) return false;
    TemplateImportFile file;
    switch (file.open(*chosen)) {
        case TemplateImportFile::Opening::Opened:
            break;
        case TemplateImportFile::Opening::FileFailed:
            showError(QStringLiteral("打开病例模板文件失败。"), infoTitle);
            return false;
        case TemplateImportFile::Opening::TableFailed:
            showError(QStringLiteral("打开导入 表 失败。"), infoTitle);
            return false;
        // An oversized value refuses the whole file while it is being opened, before the copy
        // starts; tooLongRow() names the row for the user.
        case TemplateImportFile::Opening::ValueTooLong:
            showError(QStringLiteral("模板文件第 %1 条数据超过1MB，无法导入，未导入任何数据。")
                          .arg(file.tooLongRow()),
                      infoTitle);
            return false;
    }
    if (file.rowCount() == 0) {
        showInformation(QStringLiteral("导入内容条数为0条，无需导入。"), infoTitle);
        return false;
    }
    const QString question = QStringLiteral("是否要导入病例模板至本系统?\r\n导入条数：") +
                             QString::number(file.rowCount()) +
                             QStringLiteral(" 条。\r\n如果导入内容较多，可能需要一些时间，请耐心等待。");
    if (!askYesNo(question, infoTitle)) return false;

    playCue(copyingSound, true);
    CopyResult copied;
    {
        // As in the export, the block ends the progress dialog before the messages that follow.
        CopyProgressDialog progress(QStringLiteral("正在导入病例模板，请稍候……"));
        copied = records.store().importTemplates(file, progress.callback());
    }
    if (copied.failed) showError(QStringLiteral("提交SQLITE失败。"), infoTitle);
    stopSound();
    file.close();
    showInformation(
        QStringLiteral("导入成功。\r\n共导入：") + QString::number(copied.stored) + QStringLiteral(" 条数据。"),
        infoTitle);
    return true;
}

}  // namespace qarn
