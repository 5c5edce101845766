/*
 * Builds the storage settings dialog from fixed coordinates and turns its boxes back into a
 * StorageSettings value or a ServerAddress. Testing and copying connect with what the boxes hold
 * at that moment, without saving first, while saving writes the entries to the settings file and
 * closes the dialog. The password travels apart from the settings: it comes in through the
 * constructor, is used for connections, and goes back to the caller only when the dialog was
 * accepted.
 */
#include "storage/StorageSettingsWindow.h"

#include "server/PgConnection.h"
#include "ui/EditFormat.h"
#include "ui/EnterAsClick.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/ScreenFit.h"
#include "ui/SoundCues.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace qarn {
namespace {

constexpr int labelLeft = 30;
constexpr int boxLeft = 230;
constexpr int boxWidth = 560;
constexpr int rowHeight = 52;
constexpr int rowStep = 72;
constexpr int buttonWidth = 260;
constexpr int buttonHeight = 64;

QLabel* addCaption(QWidget* parent, int top, const QString& text) {
    auto* caption = new QLabel(text, parent);
    // The caption ends 8 pixels before the box column: 230 - 30 - 8 gives a width of 192.
    caption->setGeometry(labelLeft, top, boxLeft - labelLeft - 8, rowHeight);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return caption;
}

// Places a captioned box of any widget type in the given row, counted from 0 at the top of the
// parent; row 2 starts at 2 * 72 = 144. The object name identifies the box in code, the label
// names it for the user.
template <typename Box>
Box* addBox(QWidget* parent, int row, const QString& name, const QString& label) {
    const int top = row * rowStep;
    QLabel* caption = addCaption(parent, top, label);
    auto* box = new Box(parent);
    box->setObjectName(name);
    // The label is copied and loses its full-width colon, so a screen reader announces only the
    // words.
    box->setAccessibleName(QString(label).remove(QStringLiteral("：")));
    box->setGeometry(boxLeft, top, boxWidth, rowHeight);
    caption->setBuddy(box);
    return box;
}

QLineEdit* addTextBox(QWidget* parent, int row, const QString& name, const QString& label, const QString& value) {
    auto* box = addBox<QLineEdit>(parent, row, name, label);
    applySharedEditFormat(*box);
    box->setText(value);
    return box;
}

QPushButton* addButton(QWidget* window, const QString& name, const QString& text, int left, int top) {
    auto* button = new QPushButton(text, window);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setGeometry(left, top, buttonWidth, buttonHeight);
    // Push buttons in a QDialog are auto-default, so Enter pressed in a text box would otherwise
    // click one of them.
    button->setAutoDefault(false);
    makeEnterClick(*button);
    return button;
}

// The server's own words, or libpq's, for why there is no connection.
QString connectionFailureText(const PgConnection& connection) {
    // The fallback keeps the error message from being empty when the connection gives no reason.
    return connection.lastError().isEmpty() ? QStringLiteral("连接失败。") : connection.lastError();
}

}  // namespace

StorageSettingsWindow::StorageSettingsWindow(const Settings& settings, LocalRecordsCopier copyLocalRecords,
                                             const QString& sessionPassword, QWidget* parent)
    : QDialog(parent), settings_(settings), copyLocalRecords_(std::move(copyLocalRecords)) {
    setObjectName(QStringLiteral("StorageSettingsWindow"));
    setWindowTitle(QStringLiteral("数据存储设置"));
    resize(860, 800);
    QFont large = font();
    large.setPointSize(16);
    setFont(large);

    // Read from the window's own copy of the settings, the same object that save() writes through.
    const StorageSettings stored = readStorageSettings(settings_);
    addCaption(this, 30, QStringLiteral("存储位置："));
    localChoice_ = new QRadioButton(localStorageText, this);
    localChoice_->setObjectName(QStringLiteral("单选框_本机"));
    localChoice_->setGeometry(boxLeft, 30, 200, rowHeight);
    serverChoice_ = new QRadioButton(serverStorageText, this);
    serverChoice_->setObjectName(QStringLiteral("单选框_服务器"));
    serverChoice_->setGeometry(boxLeft + 220, 30, 200, rowHeight);
    // The group is exclusive: checking one choice unchecks the other, so listening to
    // serverChoice_ alone notices both directions.
    auto* choices = new QButtonGroup(this);
    choices->addButton(localChoice_);
    choices->addButton(serverChoice_);
    (stored.location == StorageLocation::Server ? serverChoice_ : localChoice_)->setChecked(true);

    // One container holds the six server rows so that they can be enabled or disabled together. It
    // takes its width from the resize above and covers 6 * 72 = 432 pixels, from 110 to 542.
    serverRows_ = new QWidget(this);
    serverRows_->setGeometry(0, 110, width(), 6 * rowStep);
    addressBox_ = addTextBox(serverRows_, 0, QStringLiteral("编辑框_地址"), QStringLiteral("地址："), stored.server.host);
    portBox_ = addBox<QSpinBox>(serverRows_, 1, QStringLiteral("编辑框_端口"), QStringLiteral("端口："));
    // The range must come before the value: a new QSpinBox allows only 0 to 99 and would cut 5432
    // down to 99.
    portBox_->setRange(1, 65535);
    portBox_->setValue(stored.server.port);
    databaseBox_ = addTextBox(serverRows_, 2, QStringLiteral("编辑框_数据库"), QStringLiteral("数据库："),
                              stored.server.database);
    userBox_ = addTextBox(serverRows_, 3, QStringLiteral("编辑框_用户"), QStringLiteral("用户："), stored.server.user);
    encryptionBox_ = addBox<QComboBox>(serverRows_, 4, QStringLiteral("组合框_加密"), QStringLiteral("加密："));
    encryptionBox_->addItems(encryptionModes());
    // Needs the items added first, since a list that cannot be edited selects only a text it
    // already contains. readStorageSettings accepts a stored mode only from this same list.
    encryptionBox_->setCurrentText(stored.server.sslMode);
    passwordBox_ = addTextBox(serverRows_, 5, QStringLiteral("编辑框_密码"), QStringLiteral("密码："), sessionPassword);
    passwordBox_->setEchoMode(QLineEdit::Password);
    // Only this run keeps it; ~/.pgpass keeps it for good.
    passwordBox_->setToolTip(QStringLiteral("密码不保存到设置文件"));

    // Ten pixels below the server rows, at 552; the second row of buttons starts at 552 + 64 + 20
    // = 636.
    const int buttonsTop = 110 + 6 * rowStep + 10;
    QPushButton* test = addButton(this, QStringLiteral("按钮_测试连接"), QStringLiteral("测试连接"), 100, buttonsTop);
    QPushButton* copy = addButton(this, QStringLiteral("按钮_复制本机病例到服务器"),
                                  QStringLiteral("复制本机病例到服务器"), 100 + buttonWidth + 40, buttonsTop);
    // The longer text needs more room than the shared width: 380 pixels from 400 end at 780,
    // inside the window's 860.
    copy->setFixedWidth(buttonWidth + 120);
    QPushButton* ok = addButton(this, QStringLiteral("按钮_确定"), QStringLiteral("确定"), 100,
                                buttonsTop + buttonHeight + 20);
    QPushButton* cancel = addButton(this, QStringLiteral("按钮_取消"), QStringLiteral("取消"),
                                    100 + buttonWidth + 40, buttonsTop + buttonHeight + 20);
    connect(test, &QPushButton::clicked, this, &StorageSettingsWindow::testConnection);
    connect(copy, &QPushButton::clicked, this, &StorageSettingsWindow::copyLocalRecords);
    connect(ok, &QPushButton::clicked, this, &StorageSettingsWindow::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(serverChoice_, &QRadioButton::toggled, this, &StorageSettingsWindow::showServerRows);
    // The initial choice was checked before the signal was connected, so the rows have to be
    // brought in line once by hand.
    showServerRows();
    keepDesignedSize(*this, QSize(860, 800));
}

void StorageSettingsWindow::showServerRows() {
    // Disabling the container disables its boxes but keeps their contents, so the server entries
    // are still saved when the local choice is selected.
    serverRows_->setEnabled(serverChoice_->isChecked());
}

QString StorageSettingsWindow::enteredPassword() const {
    return passwordBox_->text();
}

ServerAddress StorageSettingsWindow::enteredAddress() const {
    ServerAddress address;
    address.host = addressBox_->text().trimmed();
    address.port = portBox_->value();
    address.database = databaseBox_->text().trimmed();
    address.user = userBox_->text().trimmed();
    address.sslMode = encryptionBox_->currentText();
    // Not trimmed like the other texts, because spaces can be part of a password.
    address.password = passwordBox_->text();
    return address;
}

StorageSettings StorageSettingsWindow::entered() const {
    StorageSettings storage;
    storage.location = serverChoice_->isChecked() ? StorageLocation::Server : StorageLocation::Local;
    storage.server = enteredAddress();
    // enteredAddress() includes the password for connecting; it is cleared here so that the value
    // meant for the settings file does not carry it.
    storage.server.password.clear();
    return storage;
}

void StorageSettingsWindow::testConnection() {
    PgConnection connection;
    // open() holds up the window until it returns. Override cursors are stacked, so each one set
    // needs its restore, done here before a message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = connection.open(enteredAddress());
    QApplication::restoreOverrideCursor();
    if (opened) {
        showInformation(QStringLiteral("连接成功"));
    } else {
        showError(connectionFailureText(connection));
    }
}

void StorageSettingsWindow::copyLocalRecords() {
    PgConnection connection;
    // The connection is opened before the question, so an unreachable server is reported without
    // asking the user to confirm anything.
    if (!connection.open(enteredAddress())) {
        showError(connectionFailureText(connection));
        return;
    }
    if (!askYesNo(QStringLiteral("把本机的全部病例复制到服务器吗？"))) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The copier works over the connection opened above, which lives until this method returns;
    // the outcome decides which message follows.
    const LocalCopyResult result = copyLocalRecords_(connection);
    QApplication::restoreOverrideCursor();
    switch (result.outcome) {
        case LocalCopyOutcome::Copied:
            showInformation(QStringLiteral("复制完成：%1 位患者，%2 份病例。").arg(result.patients).arg(result.cases));
            break;
        case LocalCopyOutcome::ServerNotEmpty:
            showError(QStringLiteral("服务器数据库中已有数据，没有复制。"));
            break;
        case LocalCopyOutcome::Failed:
            qWarning().noquote() << "copy to the server failed:" << result.error;
            showError(QStringLiteral("复制失败，服务器数据库没有改变。\r\n") + result.error);
            break;
    }
}

void StorageSettingsWindow::save() {
    const StorageSettings storage = entered();
    // Only the server choice needs an address; with the local choice an empty one is saved as it
    // is.
    if (storage.location == StorageLocation::Server && storage.server.host.isEmpty()) {
        showError(QStringLiteral("请填写服务器地址。"));
        addressBox_->setFocus();
        return;
    }
    // A failed write leaves the dialog open with the entries intact, so the user can try again or
    // cancel.
    if (!writeStorageSettings(settings_, storage)) {
        qWarning().noquote() << "storage settings not written to" << settings_.filePath();
        showError(QStringLiteral("设置保存失败。"));
        return;
    }
    playCue(QStringLiteral("设置成功.WAV"));
    showInformation(QStringLiteral("设置成功！"), QStringLiteral("恭喜"));
    accept();
}

int openStorageSettingsWindow(const Settings& settings, const LocalRecordsCopier& copyLocalRecords,
                              QString& sessionPassword) {
    StorageSettingsWindow window(settings, copyLocalRecords, sessionPassword);
    const int result = openModal(window);
    // The window object outlives its closing, so its password box can still be read here. After a
    // cancel the caller's password stays unchanged, even if another was typed.
    if (result == QDialog::Accepted) sessionPassword = window.enteredPassword();
    return result;
}

}  // namespace qarn
