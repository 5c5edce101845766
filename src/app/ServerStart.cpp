#include "app/ServerStart.h"

#include "app/ProgramValues.h"
#include "platform/ProgramEnd.h"
#include "server/PgConnection.h"
#include "server/PgRecordStore.h"
#include "server/ServerBackup.h"
#include "server/StorageSettings.h"
#include "ui/Messages.h"

#include <QDebug>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace qarn {

namespace {

std::function<std::optional<QString>(const QString&)>& testPrompt() {
    static std::function<std::optional<QString>(const QString&)> prompt;
    return prompt;
}

std::function<bool(const QString&)>& testRetry() {
    static std::function<bool(const QString&)> retry;
    return retry;
}

// The server's own text with 重试 and 退出; true for 重试.
bool askRetry(const QString& text) {
    if (testRetry()) return testRetry()(text);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), shown);
    QPushButton* retry = box.addButton(QStringLiteral("重试"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("退出"), QMessageBox::RejectRole);
    box.setDefaultButton(retry);
    useMessageFont(box);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
    return box.clickedButton() == retry;
}

std::optional<QString> askPassword(const QString& server) {
    if (testPrompt()) return testPrompt()(server);
    QInputDialog box;
    box.setWindowTitle(QStringLiteral("数据库服务器"));
    box.setLabelText(QStringLiteral("请输入 %1 的密码：").arg(server));
    box.setTextEchoMode(QLineEdit::Password);
    useMessageFont(box);
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return box.textValue();
}

}  // namespace

void setServerPasswordPromptForTesting(std::function<std::optional<QString>(const QString& server)> prompt) {
    testPrompt() = std::move(prompt);
}

void setServerRetryForTesting(std::function<bool(const QString& text)> retry) {
    testRetry() = std::move(retry);
}

bool useConfiguredStore(ProgramValues& values) {
    const StorageSettings storage = readStorageSettings(values.settings());
    if (storage.location == StorageLocation::Local) return true;
    ServerAddress address = storage.server;
    address.password = values.serverPassword;
    bool asked = false;
    bool repairTried = false;
    for (;;) {
        auto connection = std::make_unique<PgConnection>();
        if (connection->open(address)) {
            values.serverPassword = address.password;
            // Beside the settings: a save whose outcome the server could not yet tell is still told
            // after the program was ended and started again.
            connection->keepUnknownCommitsIn(values.resourceDirectory + QStringLiteral("qarn_unknown_saves.txt"));
            values.useStore(std::make_unique<PgRecordStore>(std::move(connection), &values.events));
            return true;
        }
        // No password yet, or a wrong one (typed, or in ~/.pgpass): the user types it. The server
        // may say so in its own language, where the word keeps its capital.
        const bool passwordWanted = connection->neededPassword() ||
                                    connection->lastError().contains(QLatin1String("password"), Qt::CaseInsensitive);
        if (passwordWanted && !asked) {
            asked = true;
            const std::optional<QString> typed =
                askPassword(QStringLiteral("%1@%2").arg(address.user, address.host));
            if (typed && !typed->isEmpty()) {
                address.password = *typed;
                continue;
            }
        }
        // A restore killed half way can leave the clinic's database closed or renamed; once put right,
        // the connection is tried again at once.
        if (!passwordWanted && !repairTried) {
            repairTried = true;
            if (repairInterruptedServerRestore(address)) continue;
        }
        qWarning().noquote() << "the clinic's server" << address.host << "cannot be reached:" << connection->lastError();
        if (!askRetry(QStringLiteral("无法连接数据库服务器 %1。\r\n%2").arg(address.host, connection->lastError()))) {
            endProgram(1);
            return false;
        }
        // A wrong password may be typed again after 重试.
        if (passwordWanted) asked = false;
    }
}

}  // namespace qarn
