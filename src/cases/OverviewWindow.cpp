/*
 * Builds a read-only dialog in its constructor and fills it with a clinic block followed by a
 * block of record counts. The settings and counts are read there too, so whether there is anything
 * to show is decided before the modal loop starts. If not, the constructor marks the window as
 * closed, and openOverviewWindow() returns without opening it.
 */
#include "cases/OverviewWindow.h"

#include "cases/CaseOpeners.h"
#include "records/ClinicRecords.h"
#include "records/Overview.h"
#include "ui/EditFormat.h"
#include "ui/FormControls.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/UnreachableServer.h"
#include "ui/WindowPlacement.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qarn {

OverviewWindow::OverviewWindow(ClinicRecords& records, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OverviewWindow"));
    setWindowTitle(QStringLiteral("qarn病例系统数据概览"));
    setAccessibleName(QStringLiteral("qarn病例系统数据概览"));

    content_ = new QTextEdit(this);
    content_->setObjectName(QStringLiteral("编辑框_内容"));
    content_->setAccessibleName(QStringLiteral("数据概览"));
    content_->setReadOnly(true);
    content_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    content_->setAcceptRichText(false);
    applySharedEditFormat(*content_);
    closeButton_ = makeEnterButton(this, QStringLiteral("按钮_关闭"), QStringLiteral("关闭"), QSize(200, 64));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(content_, 1);
    layout->addLayout(buttons);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    placeWindow(*this, QSize(804, 672));

    const QString clinicBlock = overviewClinicBlock(records.settings());
    const StoreResult<RecordCounts> counts = records.store().countRecords();
    // Only a failure that toldServerUnreachable() accepts ends here. Other failures fall through
    // and are treated like a count of zero patients.
    if (!counts && toldServerUnreachable(counts.failureKind())) {
        // reject() cannot stop a modal loop that has not begun, so this flag is what tells
        // openOverviewWindow() to skip openModal().
        closedWhileOpening_ = true;
        reject();
        return;
    }
    // A table that cannot be read counts as empty, as a count that finds no record would.
    if (!counts || counts->patients == 0) {
        showInformation(QStringLiteral("未添加患者，查看功能暂不可用。"), QStringLiteral("提示"));
        closedWhileOpening_ = true;
        reject();
        return;
    }
    contentText_ = clinicBlock + overviewCountsBlock(*counts);
    // The editor gets a copy with plain "\n" breaks, while contentText_ keeps "\r\n" for
    // contentText().
    QString shown = contentText_;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    content_->setPlainText(shown);
    closeButton_->setFocus();
}

void openOverviewWindow(ClinicRecords& records) {
    OverviewWindow window(records);
    if (window.closedWhileOpening()) return;
    openModal(window);
}

}  // namespace qarn
