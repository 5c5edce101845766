/*
 * Drives the storage settings dialog as a user would and looks at what it leaves behind. Each test
 * hands `open` a function that fills the boxes and presses buttons; the test program calls it when
 * the dialog is about to run modally, so the whole visit happens inside openStorageSettings.
 * Afterwards the stored settings, the collected messages, the restart request and the program's
 * end code tell what the dialog did.
 */
#include "app/ProgramValues.h"
#include "app/StorageCommands.h"
#include "datastore/Schema.h"
#include "server/StorageSettings.h"
#include "support/Seams.h"
#include "support/Seeding.h"
#include "support/ServerDatabase.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace qarn {
namespace {

class StorageSettingsWindowTest : public ::testing::Test {
protected:
    // Opens the window from the menu's command; `fill` types and presses what the user would.
    int open(const std::function<void(QDialog&)>& fill) {
        // Has to be set before the command runs, since openStorageSettings comes back only when
        // the dialog is done. The handler refers to `fill` and to this call's parameters, so each
        // call of `open` sets a new one.
        testProgram.onModal = [&](QDialog& window) {
            // Copied while the window exists; the tests look at it after the dialog is gone.
            windowTitle = window.windowTitle();
            fill(window);
            // The result is whatever the pressed buttons left in the dialog, so a test that
            // presses no closing button does not pretend to have confirmed.
            return window.result();
        };
        openStorageSettings(program());
        return 0;
    }

    // Points the boxes at the tests' server database.
    static void enterServer(QDialog& window, const ServerAddress& address) {
        // The server's radio button is part of the entry: without it the address would be filled
        // in while the local choice stayed.
        window.findChild<QRadioButton*>(QStringLiteral("单选框_服务器"))->setChecked(true);
        text(window, "编辑框_地址")->setText(address.host);
        window.findChild<QSpinBox*>(QStringLiteral("编辑框_端口"))->setValue(address.port);
        text(window, "编辑框_数据库")->setText(address.database);
        text(window, "编辑框_用户")->setText(address.user);
    }
    // The names are UTF-8 literals, hence fromUtf8 for the Chinese object names.
    static QLineEdit* text(QDialog& window, const char* name) {
        return window.findChild<QLineEdit*>(QString::fromUtf8(name));
    }
    static void press(QDialog& window, const char* name) {
        window.findChild<QPushButton*>(QString::fromUtf8(name))->click();
    }

    test::TestProgram testProgram;
    test::ServerDatabase server;
    QString windowTitle;
};

TEST_F(StorageSettingsWindowTest, SavedChoiceNamesTheServerButNeverThePassword) {
    ASSERT_TRUE(server.ready()) << server.error().toStdString();
    // The starting point: a new test program is on local storage, so Server below can only come
    // from the dialog.
    EXPECT_EQ(readStorageSettings(program().settings()).location, StorageLocation::Local);
    open([&](QDialog& window) {
        enterServer(window, server.address());
        // Chosen apart from the address, since enterServer leaves the encryption box alone.
        window.findChild<QComboBox*>(QStringLiteral("组合框_加密"))->setCurrentText(QStringLiteral("require"));
        text(window, "编辑框_密码")->setText(QStringLiteral("geheim-123"));
        press(window, "按钮_确定");
    });
    EXPECT_EQ(windowTitle, QStringLiteral("数据存储设置"));
    const StorageSettings stored = readStorageSettings(program().settings());
    EXPECT_EQ(stored.location, StorageLocation::Server);
    EXPECT_EQ(stored.server.host, server.address().host);
    EXPECT_EQ(stored.server.port, server.address().port);
    EXPECT_EQ(stored.server.sslMode, QStringLiteral("require"));
    // The raw bytes of the settings file are searched, so the password would be found under
    // whatever key it had been written.
    QFile file(program().settings().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("geheim-123"));
    // The password stays for this run only.
    EXPECT_EQ(program().serverPassword, QStringLiteral("geheim-123"));
}

// The program runs on the store it started with: a changed choice starts it again at once, so that
// nothing more is written to the store just left. Saving the same choice changes nothing.
TEST_F(StorageSettingsWindowTest, ChangedStoreStartsTheProgramAgain) {
    ASSERT_TRUE(server.ready()) << server.error().toStdString();
    // The steps build on each other, each starting from the choice the one before it saved: local,
    // then the server, the same server, another database on it, and local again. Their order must
    // stay, or the `restarts` values no longer fit.
    const struct {
        const char* step;
        std::function<void(QDialog&)> fill;
        bool restarts;
    } steps[] = {
        {"local to server", [&](QDialog& window) { enterServer(window, server.address()); }, true},
        {"the same server", [](QDialog&) {}, false},
        {"another database",
         [](QDialog& window) { text(window, "编辑框_数据库")->setText(QStringLiteral("qarn_branch")); }, true},
        {"back to local",
         [](QDialog& window) { window.findChild<QRadioButton*>(QStringLiteral("单选框_本机"))->setChecked(true); },
         true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        // All three records are emptied for each step; otherwise the restart of "local to server"
        // would still be seen at "the same server".
        testProgram.messages.clear();
        testProgram.shellRequests.clear();
        testProgram.programEndCode.reset();
        open([&](QDialog& window) {
            step.fill(window);
            press(window, "按钮_确定");
        });
        EXPECT_EQ(testProgram.messageTexts().contains(QStringLiteral("数据存储位置已更改，程序将重新启动。")),
                  step.restarts);
        // End code 0 and no end code are different things here: 0 is a program asked to end
        // normally for the restart, an empty optional is one that goes on running.
        EXPECT_EQ(testProgram.programEndCode, step.restarts ? std::optional<int>(0) : std::nullopt);
        // The one shell request is the new start of the program.
        EXPECT_EQ(testProgram.shellRequests.size(), step.restarts ? 1 : 0);
    }
}

TEST_F(StorageSettingsWindowTest, ConnectionTestReportsSuccessOrTheServersOwnText) {
    ASSERT_TRUE(server.ready()) << server.error().toStdString();
    ServerAddress missing = server.address();
    missing.database = QStringLiteral("no_such_database");
    open([&](QDialog& window) {
        enterServer(window, server.address());
        press(window, "按钮_测试连接");
        // Only the database name differs from the first try, so both tests reach the same server.
        // The dialog stays open between them.
        enterServer(window, missing);
        press(window, "按钮_测试连接");
    });
    ASSERT_EQ(testProgram.messageTexts().size(), 2);
    EXPECT_EQ(testProgram.messageTexts().at(0), QStringLiteral("连接成功"));
    EXPECT_TRUE(testProgram.messageTexts().at(1).contains(QStringLiteral("\"no_such_database\" does not exist")))
        << testProgram.messageTexts().at(1).toStdString();
}

TEST_F(StorageSettingsWindowTest, CopyButtonCopiesThisPcsRecordsOnce) {
    ASSERT_TRUE(server.ready()) << server.error().toStdString();
    // Seeded into the local database, which is the source of the copy; the server's database
    // starts without records.
    test::seedPatientWithTwoVisits(program().database, QStringLiteral("李医生"));
    open([&](QDialog& window) {
        enterServer(window, server.address());
        press(window, "按钮_复制本机病例到服务器");
        press(window, "按钮_复制本机病例到服务器");
    });
    // Each press asks first and then reports, giving four messages. The first copy finds an empty
    // server and brings over 1 patient with 2 cases; the second finds those records there and
    // copies nothing, so no record is doubled.
    EXPECT_EQ(testProgram.messageTexts(),
              (QStringList{QStringLiteral("把本机的全部病例复制到服务器吗？"), QStringLiteral("复制完成：1 位患者，2 份病例。"),
                           QStringLiteral("把本机的全部病例复制到服务器吗？"),
                           QStringLiteral("服务器数据库中已有数据，没有复制。")}));
}

}  // namespace
}  // namespace qarn
