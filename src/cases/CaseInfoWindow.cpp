/*
 * Shows one stored case as read-only text and copies it to the clipboard. The constructor builds
 * and places the controls first and then asks the store for the finished text. If that read fails,
 * it reports the error, sets closedWhileOpening_ and rejects itself, so the code that creates the
 * window has to check closedWhileOpening() before running it. The text is held twice: contentText_
 * keeps the store's line breaks for copying, and the box gets its own converted copy.
 */
#include "cases/CaseInfoWindow.h"

#include "records/ClinicSettings.h"
#include "records/CaseInfoText.h"
#include "records/ClinicRecords.h"
#include "ui/EditFormat.h"
#include "ui/FormControls.h"
#include "ui/Messages.h"
#include "ui/WindowPlacement.h"

#include <QDebug>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qarn {
namespace {

constexpr QSize buttonSize(200, 64);

}  // namespace

CaseInfoWindow::CaseInfoWindow(ClinicRecords& records, const QString& medicalRecordId, std::int64_t caseKey,
                               QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("CaseInfoWindow"));
    setWindowTitle(QStringLiteral("病例信息"));
    setAccessibleName(QStringLiteral("病例信息"));

    content_ = new QTextEdit(this);
    content_->setObjectName(QStringLiteral("编辑框_内容"));
    content_->setAccessibleName(QStringLiteral("病例信息"));
    content_->setReadOnly(true);
    // setReadOnly() replaces the interaction flags with its own set, so these must come after it.
    // The keyboard flag lets the user select text without the mouse.
    content_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    content_->setAcceptRichText(false);
    applyEditFormat(*content_, EditFormat{QStringLiteral("微软雅黑"), 36, Qt::black});
    // Bold goes into the format the text is set with too: setPlainText applies the current
    // character format, whose weight would otherwise override the box's bold font.
    QFont bold = content_->font();
    bold.setBold(true);
    content_->setFont(bold);
    content_->setCurrentFont(bold);

    copyButton_ = makeEnterButton(this, QStringLiteral("按钮_复制病例信息"), QStringLiteral("复制病例"), buttonSize);
    closeButton_ = makeEnterButton(this, QStringLiteral("按钮_关闭"), QStringLiteral("关闭"), buttonSize);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(copyButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(content_, 1);
    layout->addLayout(buttons);
    connect(copyButton_, &QPushButton::clicked, this, &CaseInfoWindow::copyContent);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    placeWindow(*this, QSize(1429, 727));

    const QString clinic = records.settings().read(settingkeys::clinicSection, settingkeys::clinicShortName);
    const StoreResult<QString> text = records.store().caseInfoText(clinic, medicalRecordId, caseKey);
    if (!text) {
        qWarning().noquote() << text.error();
        showError(QStringLiteral("未找到个人数据！"), QStringLiteral("错误"));
        // A reject() before exec() leaves nothing behind that would stop a later exec() from
        // showing the dialog, so this flag is what tells the caller not to open it.
        closedWhileOpening_ = true;
        reject();
        return;
    }
    contentText_ = *text;
    // The box shows line breaks; the text itself keeps "\r\n" for the clipboard.
    QString shown = contentText_;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    content_->setPlainText(shown);
    closeButton_->setFocus();
}

void CaseInfoWindow::copyContent() {
    // Copies the whole case whatever is selected in the box, and takes it from contentText_
    // because the box would give back "\n" breaks.
    QApplication::clipboard()->setText(contentText_);
}

}  // namespace qarn
