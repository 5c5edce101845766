/*
 * Builds a form at fixed coordinates from the stored clinic values and writes them back only when
 * the user confirms. The constructor reads the settings into five boxes; save gathers the boxes,
 * checks them, and either leaves the window open or writes, gives the cue and the message, and
 * closes as accepted. Cancelling closes it without a write.
 */
#include "printing/ClinicInfoWindow.h"

#include "ui/EditFormat.h"
#include "ui/EnterAsClick.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/ScreenFit.h"
#include "printing/PrintOpeners.h"
#include "ui/SoundCues.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qarn {
namespace {

constexpr int labelLeft = 48;
constexpr int boxLeft = 250;
constexpr int boxWidth = 650;
constexpr int rowHeight = 56;
constexpr int firstRowTop = 40;
constexpr int rowStep = 90;

// Places one caption and its box by row number: row 2 lies at 40 + 2 * 90 = 220. Both are children
// of the window, which deletes them.
QLineEdit* addRow(QWidget* window, int row, const QString& name, const QString& label, const QString& value) {
    const int top = firstRowTop + row * rowStep;
    auto* caption = new QLabel(label, window);
    caption->setGeometry(labelLeft, top, boxLeft - labelLeft - 8, rowHeight);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* box = new QLineEdit(window);
    box->setObjectName(name);
    box->setAccessibleName(QString(label).remove(QStringLiteral("：")));
    box->setGeometry(boxLeft, top, boxWidth, rowHeight);
    applySharedEditFormat(*box);
    box->setText(value);
    caption->setBuddy(box);
    return box;
}

QPushButton* addButton(QWidget* window, const QString& name, const QString& text, int left) {
    auto* button = new QPushButton(text, window);
    button->setObjectName(name);
    button->setAccessibleName(text);
    // One step below the last row (4): 40 + 5 * 90 + 8 = 498, so the button ends at 570, inside
    // the designed height of 591.
    button->setGeometry(left, firstRowTop + 5 * rowStep + 8, 220, 72);
    // Enter acts only on the focused button, never as a dialog default.
    button->setAutoDefault(false);
    makeEnterClick(*button);
    return button;
}

}  // namespace

// Keeps a Settings object of its own, because the caller's is const and writing needs one that is
// not.
ClinicInfoWindow::ClinicInfoWindow(const Settings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    setObjectName(QStringLiteral("ClinicInfoWindow"));
    setWindowTitle(QStringLiteral("诊所信息配置"));
    move(50, 50);
    QFont large = font();
    large.setPointSize(16);
    setFont(large);

    const ClinicInfo stored = readClinicInfo(settings_);
    nameBox_ = addRow(this, 0, QStringLiteral("编辑框_诊所名称"), QStringLiteral("诊所名称："), stored.name);
    shortNameBox_ = addRow(this, 1, QStringLiteral("编辑框_诊所简称"), QStringLiteral("诊所简称："), stored.shortName);
    phoneBox_ = addRow(this, 2, QStringLiteral("编辑框_联系电话"), QStringLiteral("联系电话："), stored.phone);
    codeBox_ =
        addRow(this, 3, QStringLiteral("编辑框_机构代码"), QStringLiteral("机构代码："), stored.organisationCode);
    legalBox_ =
        addRow(this, 4, QStringLiteral("编辑框_法人姓名"), QStringLiteral("法人姓名："), stored.legalRepresentative);

    QPushButton* ok = addButton(this, QStringLiteral("按钮_确定"), QStringLiteral("确定"), boxLeft);
    QPushButton* cancel =
        addButton(this, QStringLiteral("按钮_取消"), QStringLiteral("取消"), boxLeft + boxWidth - 220);
    connect(ok, &QPushButton::clicked, this, &ClinicInfoWindow::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    keepDesignedSize(*this, QSize(953, 591));
}

ClinicInfo ClinicInfoWindow::enteredInfo() const {
    // The values go by position into ClinicInfo, and all are QString, so a changed field order
    // there would compile and mix them up.
    return {nameBox_->text(), shortNameBox_->text(), phoneBox_->text(), codeBox_->text(), legalBox_->text()};
}

void ClinicInfoWindow::save() {
    const ClinicInfo info = enteredInfo();
    // Returning without accept keeps the window open with the typed text.
    if (!clinicInfoAcceptable(info)) {
        showError(QStringLiteral("诊所名称和简称不可为空。"), QStringLiteral("错误"));
        nameBox_->setFocus();
        return;
    }
    writeClinicInfo(settings_, info);
    playCue(QStringLiteral("设置成功.WAV"));
    showInformation(QStringLiteral("设置成功！"), QStringLiteral("恭喜"));
    accept();
}

int openClinicInfoWindow(const Settings& settings) {
    // The window lives on the stack, so openModal must not return before it is closed.
    ClinicInfoWindow window(settings);
    return openModal(window);
}

}  // namespace qarn
