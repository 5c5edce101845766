/*
 * Runs the update check and the upgrader start on a real main window against a local HTTP server,
 * while testProgram records the messages, shell requests and end code that come of it. SetUp
 * writes the server's address into the settings, so a test sets a response, runs the command and
 * reads the records. The upgrader exists only where a test places it. Records pile up within a
 * test, so one that runs a command twice clears them in between.
 */
#include "app/IdleStart.h"
#include "app/MainWindow.h"
#include "app/ProgramValues.h"
#include "app/UpdateCommands.h"
#include "datastore/Settings.h"
#include "support/Seams.h"
#include "support/WaitFor.h"
#include "update/TinyHttpServer.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace qarn {
namespace {

QByteArray updateInfo(const char* version) { return test::updateInfoFile(QString::fromLatin1(version)); }

class UpdateCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setPluginFolder(QStringLiteral(QARN_BUILD_RUN_DIR));
        Settings settings = program().settings();
        settings.write(QStringLiteral("升级相关"), QStringLiteral("更新地址"), server.url().toString());
    }

    QString upgraderPath() const { return program().runDirectory + QLatin1Char('/') + upgraderFileName(); }
    // An empty file is enough, because the tests look only at the request to start it.
    void placeUpgrader() {
        QFile file(upgraderPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Opened links are recorded in the same list, so they are filtered out here.
    QStringList programsStarted() const {
        QStringList started;
        for (const ShellRequest& request : testProgram.shellRequests) {
            if (request.kind == ShellRequest::Kind::StartDetached) started.append(request.target);
        }
        return started;
    }
    // The check ends when the busy cursor goes.
    void check() {
        // The wait below needs the busy cursor to be set before this call returns; otherwise it
        // would end at once.
        checkForUpdate(window);
        ASSERT_TRUE(test::waitFor([] { return QApplication::overrideCursor() == nullptr; }, 15000));
        QApplication::processEvents();
    }

    // Members are built in this order and destroyed in reverse, so the window is made after
    // testProgram and the server and goes before them.
    test::TestProgram testProgram;
    test::TinyHttpServer server;
    MainWindow window{program()};
};

TEST_F(UpdateCommandsTest, TheServersVersionDecidesBetweenTheMessageAndTheUpgrader) {
    placeUpgrader();
    // The program counts as version 4: the server's "4" brings the message, "5" the upgrader.
    server.respond(200, updateInfo("4"));
    check();
    EXPECT_EQ(testProgram.messageTexts(), QStringList{QStringLiteral("您使用的已经是最新版本了。")});
    EXPECT_EQ(testProgram.messages.value(0).title, QStringLiteral("恭喜"));
    EXPECT_TRUE(programsStarted().isEmpty());

    testProgram.messages.clear();
    server.respond(200, updateInfo("5"));
    check();
    // The start may come after the busy cursor goes, so it gets its own wait.
    ASSERT_TRUE(test::waitFor([this] { return !programsStarted().isEmpty(); }));
    EXPECT_EQ(programsStarted(), QStringList{upgraderPath()});
    EXPECT_TRUE(testProgram.messages.isEmpty());
}

TEST_F(UpdateCommandsTest, AFailedDownloadIsNotCalledUpToDate) {
    // The body offers a newer version, so only the status can make this check fail.
    server.respond(404, updateInfo("5"));
    check();
    EXPECT_EQ(testProgram.messageTexts(), QStringList{QStringLiteral("检查更新失败，请检查网络连接后重试。")});
    EXPECT_EQ(testProgram.messages.value(0).icon, MessageIcon::Warning);
    EXPECT_TRUE(programsStarted().isEmpty());
}

TEST_F(UpdateCommandsTest, WithoutTheNetworkPluginTheCheckFailsAndTheProgramGoesOn) {
    QTemporaryDir withoutPlugins;
    setPluginFolder(withoutPlugins.path());
    server.respond(200, updateInfo("5"));
    check();
    EXPECT_EQ(testProgram.messageTexts(), QStringList{QStringLiteral("检查更新失败，请检查网络连接后重试。")});
    // The server would have answered with version 5; no request reaching it shows that the check
    // failed earlier.
    EXPECT_EQ(server.requests(), 0);
    EXPECT_FALSE(testProgram.programEndCode.has_value());
    setPluginFolder(QStringLiteral(QARN_BUILD_RUN_DIR));
}

TEST_F(UpdateCommandsTest, TheStartUpRunWritesTheVersionOnlyWhenEmptyAndStartsTheUpgrader) {
    placeUpgrader();
    Settings settings = program().settings();
    // An empty version becomes "4", while a stored "3" stays.
    for (const auto& [stored, expected] : {std::pair{QString(), QStringLiteral("4")},
                                           std::pair{QStringLiteral("3"), QStringLiteral("3")}}) {
        settings.write(QStringLiteral("升级相关"), QStringLiteral("升级版本"), stored);
        testProgram.shellRequests.clear();
        // The timer must run beforehand, or finding it stopped would prove nothing.
        window.updateTimer()->start(1000);
        startUpgrader(window);
        EXPECT_FALSE(window.updateTimer()->isActive());
        EXPECT_EQ(settings.read(QStringLiteral("升级相关"), QStringLiteral("升级版本")), expected);
        EXPECT_EQ(programsStarted(), QStringList{upgraderPath()});
    }
    EXPECT_FALSE(testProgram.programEndCode.has_value());
}

TEST_F(UpdateCommandsTest, AMissingUpgraderEndsTheProgramAfterItsMessage) {
    startUpgrader(window);
    EXPECT_EQ(testProgram.messageTexts(),
              QStringList{QStringLiteral("系统丢失更新模块，请下载本程序完整版后在进行运行。")});
    EXPECT_EQ(testProgram.messages.value(0).icon, MessageIcon::Error);
    ASSERT_EQ(testProgram.shellRequests.size(), 1);
    EXPECT_EQ(testProgram.shellRequests[0].kind, ShellRequest::Kind::OpenUrl);
    // An end code that was not set differs from 0, so this also shows that the end was asked for.
    EXPECT_EQ(testProgram.programEndCode, 0);
}

}  // namespace
}  // namespace qarn
