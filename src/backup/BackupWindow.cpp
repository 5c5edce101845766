/*
 * Shows the backup settings and carries out the actions beside them. The constructor builds the
 * controls first and then fills them from the settings; the handlers hang on signals that only the
 * user's own actions send, so filling writes nothing back through them. Changes are stored as they
 * are made, which is why there is a close button but no save button. Restoring and clearing close
 * the database before they touch its file, and restart the program once they succeed. The
 * archiving and restoring themselves are done by makeBackupArchive and restoreDataFolder.
 */
#include "backup/BackupWindow.h"

#include "backup/BackupOpeners.h"
#include "backup/BackupRun.h"
#include "records/ClinicSettings.h"
#include "platform/ProgramEnd.h"
#include "platform/Shell.h"
#include "records/ClinicRecords.h"
#include "records/StoreArchives.h"
#include "ui/EditFormat.h"
#include "ui/FileDialog.h"
#include "ui/FormControls.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/NarrowArrangements.h"
#include "ui/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

namespace qarn {
namespace {

using settingkeys::databaseSection;

const QString hintText = QStringLiteral(
    "温馨提示：\r\n1、自动备份功能需先设置备份目录，并勾选开启自动备份后方可生效。\r\n2、为保证数据安全，建议将备份目录"
    "选择在 C 盘以外的其他盘符。\r\n3、如需取消自动备份，关闭自动备份开关即可停止备份。\r\n4、自动备份内容包含：患者个"
    "人信息、病例数据、医师信息、全部病例模板及快捷短语。\r\n5、如需还原备份数据，点击「还原备份数据」按钮，按提示选择"
    "对应备份文件并确认，即可完成还原。\r\n6、「清空全部数据」为高危操作，执行前请务必做好备份；未备份情况下清空，将永久"
    "删除全部医师数据与患者数据。");

// Serves both the choice of the backup folder and, where the store has no archives of its own, the
// choice of a file to restore.
const QString zipFilter = QStringLiteral("备份文件(*.zip)");
const QString backupDialogName = QStringLiteral("通用对话框_备份文件");

// The least size of the six buttons of the bottom row, which share the width of the window: their row
// still fits a small laptop screen.
constexpr QSize buttonSize(180, 56);

bool askWarning(const QString& text, const QString& title, MessageIcon icon) {
    return confirmDestruction(text, title, icon);
}

}  // namespace

BackupWindow::BackupWindow(ClinicRecords& records, QWidget* parent) : QDialog(parent), records_(records) {
    setObjectName(QStringLiteral("BackupWindow"));
    // No title text. An empty title would be replaced by the program's name on its way to the window
    // manager, so the title is a single blank.
    setWindowTitle(QStringLiteral(" "));
    // No title to read out, so a screen reader says what the menu item that opens it says.
    setAccessibleName(QStringLiteral("数据备份还原设置"));
    // The controls have to exist before the settings are put into them below.
    buildControls();

    Settings settings = records_.settings();
    folderBox_->setText(settings.read(databaseSection, settingkeys::backupFolder));
    // Only the exact word 真 means on; a missing or different value shows the switch as off.
    switchBox_->setChecked(settings.read(databaseSection, settingkeys::backupSwitch) == QStringLiteral("真"));
    const QString moment = settings.read(databaseSection, settingkeys::backupMoment);
    // Comparing the texts keeps toInt() from failing and the index within the three entries. A
    // stored "2" selects the third entry, while "3" or an empty value selects the first and is
    // replaced by "0", so that box and setting agree.
    if (moment == QLatin1String("0") || moment == QLatin1String("1") || moment == QLatin1String("2")) {
        momentBox_->setCurrentIndex(moment.toInt());
    } else {
        momentBox_->setCurrentIndex(0);
        settings.write(databaseSection, settingkeys::backupMoment, QStringLiteral("0"));
    }
    placeWindow(*this, QSize(1477, 659));
}

// Creates the controls, connects them and lays them out from top to bottom: the fields, the hint,
// the row of buttons. It reads no settings, which is left to the constructor.
void BackupWindow::buildControls() {
    folderBox_ = new QLineEdit(this);
    folderBox_->setObjectName(QStringLiteral("编辑框_自动备份目录"));
    folderBox_->setMinimumHeight(40);
    // The folder is chosen through 浏览, which also creates and stores it.
    folderBox_->setReadOnly(true);
    auto* browse = makeEnterButton(this, QStringLiteral("按钮_浏览自动备份数据库目录"), QStringLiteral("浏览"),
                                   QSize(120, 48));

    switchBox_ = new QCheckBox(QStringLiteral("开启自动备份"), this);
    switchBox_->setObjectName(QStringLiteral("选择框_自动备份开关"));
    switchBox_->setAccessibleName(QStringLiteral("开启自动备份"));

    momentBox_ = new QComboBox(this);
    momentBox_->setObjectName(QStringLiteral("组合框_备份方式"));
    // The position of an entry is the number stored in the settings: 0 for the first exit of a
    // day, 1 for the first start, 2 for new data. Reordering the entries would change the meaning
    // of settings already stored.
    momentBox_->addItems({QStringLiteral("每天首次退出程序时"), QStringLiteral("每天首次启动程序时"),
                          QStringLiteral("新建数据时(不推荐)")});
    momentBox_->setMinimumHeight(40);

    auto* hint = new QPlainTextEdit(this);
    hint->setObjectName(QStringLiteral("编辑框_提示"));
    hint->setReadOnly(true);
    hint->setAccessibleName(QStringLiteral("温馨提示"));
    applySharedEditFormat(*hint);
    // The text is written with \r\n, and the field is given plain \n breaks.
    hint->setPlainText(QString(hintText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // One row of the table below. The member pointer lets a single loop connect each button to its
    // own handler.
    struct ButtonDesign {
        const char* name;
        const char* caption;
        void (BackupWindow::*action)();
    };
    // The order here is the order on screen, from left to right. The source strings are UTF-8,
    // hence the fromUtf8 calls in the loop.
    const ButtonDesign designs[] = {
        {"按钮_立即备份", "立即备份", &BackupWindow::backUpNow},
        {"按钮_还原数据库", "还原备份数据", &BackupWindow::restoreBackup},
        {"按钮_清空数据库", "清空全部数据", &BackupWindow::clearAllData},
        {"按钮_打开数据文件夹", "打开数据文件夹", &BackupWindow::openDataFolder},
        {"按钮_打开备份文件夹", "打开备份文件夹", &BackupWindow::openBackupFolder},
    };
    auto* buttons = new QHBoxLayout;
    for (const ButtonDesign& design : designs) {
        QPushButton* button =
            makeEnterButton(this, QString::fromUtf8(design.name), QString::fromUtf8(design.caption), buttonSize);
        connect(button, &QPushButton::clicked, this, design.action);
        buttons->addWidget(button);
    }
    // Made outside the table, because its action is a lambda and not a method of this class.
    auto* closeButton = makeEnterButton(this, QStringLiteral("按钮_取消"), QStringLiteral("关闭"), buttonSize);
    buttons->addWidget(closeButton);

    connect(browse, &QPushButton::clicked, this, &BackupWindow::chooseBackupFolder);
    // clicked, unlike toggled, is not sent by setChecked, so filling the box in the constructor
    // does not store the switch again.
    connect(switchBox_, &QCheckBox::clicked, this, &BackupWindow::switchClicked);
    // activated is sent for a choice by the user, even of the entry already selected, and not for
    // setCurrentIndex. Choosing the same moment again therefore clears the day stamp once more.
    connect(momentBox_, &QComboBox::activated, this, &BackupWindow::momentChosen);
    // Rejected undoes nothing here, as the settings were written when they were changed.
    connect(closeButton, &QPushButton::clicked, this, [this] { QDialog::done(QDialog::Rejected); });

    auto* fields = new QGridLayout;
    // Puts a caption and its input side by side and names the input for screen readers after the
    // caption without its full-width colon: "备份方式：" becomes "备份方式".
    const auto addField = [fields](int row, const QString& caption, QWidget* input) {
        auto* label = new QLabel(caption);
        label->setBuddy(input);
        input->setAccessibleName(QString(caption).remove(QStringLiteral("：")));
        fields->addWidget(label, row, 0);
        fields->addWidget(input, row, 1);
    };
    addField(0, QStringLiteral("自动备份目录："), folderBox_);
    fields->addWidget(browse, 0, 2);
    fields->addWidget(switchBox_, 1, 1);
    addField(2, QStringLiteral("备份方式："), momentBox_);
    // The column of the inputs takes the spare width, so the folder's path gets as much room as
    // possible.
    fields->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    // The stretch gives the spare height to the hint, while fields and buttons keep theirs.
    layout->addWidget(hint, 1);
    layout->addLayout(buttons);
    offerWrapping(*this, *buttons);
}

void BackupWindow::chooseBackupFolder() {
    Settings settings = records_.settings();
    const QString current = settings.read(databaseSection, settingkeys::backupFolder);
    // Confirmation is asked only while the stored folder still exists. If it has been deleted or
    // its drive is missing, there is nothing to give up and the file dialog opens at once.
    if (!current.isEmpty() && QFileInfo(current).isDir()) {
        const QString question =
            QStringLiteral("您现有的备份目录为： ") + current + QStringLiteral("\r\n您确定要更换备份目录吗？");
        if (!askOkCancel(question, QStringLiteral("信息："))) return;
    }
    // A save dialog, because the user names something that does not exist yet: the name entered
    // becomes the new folder, created by mkdir below.
    const std::optional<QString> choice = askForFile({.kind = FileDialogRequest::Kind::Save,
                                                      .objectName = backupDialogName,
                                                      .title = QStringLiteral("请选择数据库备份目录"),
                                                      .startFolder = QDir::homePath(),
                                                      .filter = zipFilter,
                                                      .suggestedName = QStringLiteral("qarn病例管理数据备份")});
    if (!choice) return;
    const QString chosen = *choice;
    folderBox_->setText(chosen);
    // One level only: an existing folder or a missing parent is refused.
    if (!QDir().mkdir(chosen)) {
        showError(QStringLiteral("创建备份目录失败，请重新选择备份目录。\r\n提示：请不要选择系统目录，推荐选择除C盘外的"
                                 "其他盘符或文档。"),
                  QStringLiteral("错误"));
        return;
    }
    if (!settings.write(databaseSection, settingkeys::backupFolder, chosen)) {
        showError(QStringLiteral("备份目录配置文件书写失败。"), QStringLiteral("错误"));
        endProgram(0);
    }
}

void BackupWindow::switchClicked(bool checked) {
    if (folderBox_->text().isEmpty()) {
        showInformation(QStringLiteral("请选择自动备份目录后在开启自动备份。"), QStringLiteral("提示"));
        chooseBackupFolder();
        return;
    }
    Settings settings = records_.settings();
    // The constructor compares with the same word 真, so the two places have to change together.
    if (!settings.write(databaseSection, settingkeys::backupSwitch,
                        checked ? QStringLiteral("真") : QStringLiteral("假"))) {
        showError(QStringLiteral("写配置项失败。"), QStringLiteral("错误"));
        endProgram(0);
    }
}

// The index is stored as its digit, so picking the second entry stores "1", which the constructor
// turns back into index 1. Both values go into one writeAll call and share one failure message.
void BackupWindow::momentChosen(int index) {
    // 今日备份 is cleared so that the next start or exit makes its backup even if one was made today.
    Settings settings = records_.settings();
    if (!settings.writeAll({{databaseSection, settingkeys::todaysBackup, QString()},
                            {databaseSection, settingkeys::backupMoment, QString::number(index)}})) {
        showError(QStringLiteral("备份方式配置文件书写失败。"), QStringLiteral("错误"));
        endProgram(0);
    }
}

void BackupWindow::backUpNow() {
    // On failure makeBackupArchive has already shown its message, and the window stays open for
    // choosing another folder.
    if (!makeBackupArchive(records_, BackupStart::Manual)) return;
    showInformation(QStringLiteral("备份成功！"), QStringLiteral("恭喜"));
}

// The server's archives in server mode, the ZIP backups otherwise.
QString BackupWindow::backupFilter() {
    // The suffix carries its own dot: ".abc" would give the filter "备份文件(*.abc)".
    const StoreArchives* own = records_.store().ownArchives();
    return own ? QStringLiteral("备份文件(*%1)").arg(own->fileSuffix()) : zipFilter;
}

// The file is chosen while the database is still open, so cancelling the dialog changes nothing.
// Once the database is closed this method does not reopen it: a failed restore ends the program,
// and a successful one restarts it.
void BackupWindow::restoreBackup() {
    const QString startFolder = folderBox_->text().isEmpty() ? QDir::homePath() : folderBox_->text();
    const std::optional<QString> choice = askForFile({.objectName = backupDialogName,
                                                      .title = QStringLiteral("请选择备份文件"),
                                                      .startFolder = startFolder,
                                                      .filter = backupFilter()});
    if (!choice) return;
    records_.close();
    if (!restoreDataFolder(records_, *choice)) {
        showMessage({QStringLiteral("还原失败！"), QStringLiteral("抱歉"), MessageIcon::Error, MessageButtons::Ok, true});
        endProgram(0);
        return;
    }
    // The message has to come before restartProgram, which ends this process.
    showInformation(QStringLiteral("还原成功！"), QStringLiteral("恭喜"));
    restartProgram();
}

// Deletes the local database file after three questions, each of which must be agreed to. Up to
// the last one nothing has been touched, so any refusal leaves the records as they were.
void BackupWindow::clearAllData() {
    // The server's records are shared by every workstation of the clinic; emptying them is not one
    // workstation's button (deleting the local file would clear nothing there).
    if (records_.store().ownArchives()) {
        showInformation(QStringLiteral("病例保存在诊所服务器上，由各台电脑共用，不能在本机清空。"), QStringLiteral("提示"));
        return;
    }
    const QString warning = QStringLiteral(
        "此操作将清空全部患者数据及医师数据，如为进行备份，清空后无法恢复。\r\n您确定要进行清空操作吗？");
    if (!askWarning(warning, QStringLiteral("重要提示"), MessageIcon::Warning)) return;
    if (!askWarning(QStringLiteral("二次确认，") + warning, QStringLiteral("重要提示"), MessageIcon::Warning)) return;
    if (!askWarning(QStringLiteral("最终确认，此操作不可逆，确认要清空吗？"), QStringLiteral("最后提示"),
                    MessageIcon::Question)) {
        return;
    }
    records_.close();
    // The close is checked before the file is deleted. Windows usually refuses to remove a file in
    // use, and on other systems the removal would succeed while the open connection went on using
    // the deleted file.
    if (records_.store().isOpen()) {
        showError(QStringLiteral("关闭数据库失败，无法清空。"), QStringLiteral("信息："));
        return;
    }
    const QString file = records_.databaseFile();
    // A file that is already missing counts as cleared: exists() is false, remove() is skipped and
    // the success message follows.
    if (QFile database(file); database.exists() && !database.remove()) {
        qWarning().noquote() << "Clearing all data:" << file << "not removed -" << database.errorString();
        showError(QStringLiteral("删除数据库文件失败。"), QStringLiteral("信息："));
        return;
    }
    showInformation(QStringLiteral("已清空全部患者及医师数据。"), QStringLiteral("恭喜"));
    restartProgram();
}

void BackupWindow::openBackupFolder() { shellOpenUrl(QUrl::fromLocalFile(folderBox_->text())); }

void BackupWindow::openDataFolder() { shellOpenUrl(QUrl::fromLocalFile(records_.dataDirectory)); }

// The window lives on the stack without a parent, so it is destroyed as soon as the modal run is
// over.
int openBackupWindow(ClinicRecords& records) {
    BackupWindow window(records);
    return openModal(window);
}

}  // namespace qarn
