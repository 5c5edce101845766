/*
 * Drives the tray icon's clicks and the menu items, then checks the window state, button clicks,
 * message boxes and shell requests that follow. Tray activations go straight to
 * handleTrayActivation, without a real icon, and menu items are triggered by object name. The
 * fixture keeps one MainWindow for a whole test, so loops over cases bring the window to a known
 * state, or clear the recorded lists, before each step.
 */
#include "app/MainWindow.h"
#include "app/ProgramCommands.h"
#include "app/TrayAndHotKey.h"
#include "app/WindowSet.h"
#include "support/Seams.h"
#include "app/ProgramValues.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QSignalSpy>
#include <QUrl>

namespace qarn {
namespace {

enum class Start { Normal, Maximized, MinimizedVisible, Hidden };

void bringInto(MainWindow& window, Start start) {
    // Starts from the normal state so that nothing of the previous case, such as being maximized
    // or hidden, carries over.
    window.showNormal();
    switch (start) {
        case Start::Normal:
            break;
        case Start::Maximized:
            window.showMaximized();
            break;
        case Start::MinimizedVisible:
            window.showMinimized();
            break;
        case Start::Hidden:
            hidePrograms();
            break;
    }
}

// Qt still calls a minimized window visible, so isVisible() alone would not tell a restored window
// from a minimized one.
bool shownNormal(const MainWindow& window) {
    return window.isVisible() && !window.isMinimized() && !window.isMaximized();
}

class TrayTest : public ::testing::Test {
protected:
    void trigger(const char* item) { window.findChild<QAction*>(QString::fromUtf8(item))->trigger(); }
    // QSignalSpy cannot be copied, so the returned temporary is built directly in the caller's
    // variable. It has to exist before the click that it should count.
    QSignalSpy clicks(const char* button) {
        return QSignalSpy(window.clientArea()->findChild<QAbstractButton*>(QString::fromUtf8(button)),
                          &QAbstractButton::clicked);
    }

    // The window is built from program(), so testProgram is declared before it: members are
    // constructed in this order and destroyed in reverse.
    test::TestProgram testProgram;
    MainWindow window{program()};
};

TEST_F(TrayTest, ALeftClickHidesAVisibleProgramAndShowsAHiddenOneRestored) {
    struct Case {
        const char* name;
        Start start;
        bool visibleAfter;
    };
    const Case cases[] = {
        {"normal", Start::Normal, false},
        {"maximized", Start::Maximized, false},
        {"minimized through the title bar", Start::MinimizedVisible, false},
        {"hidden", Start::Hidden, true},
    };
    for (const auto& c : cases) {
        bringInto(window, c.start);
        handleTrayActivation(window, QSystemTrayIcon::Trigger);
        EXPECT_EQ(window.isVisible(), c.visibleAfter) << c.name;
        if (c.visibleAfter) {
            EXPECT_TRUE(shownNormal(window)) << c.name;
        }
    }
    // The next click after hiding a minimized window shows it restored.
    bringInto(window, Start::MinimizedVisible);
    handleTrayActivation(window, QSystemTrayIcon::Trigger);
    handleTrayActivation(window, QSystemTrayIcon::Trigger);
    EXPECT_TRUE(shownNormal(window));
}

TEST_F(TrayTest, ADoubleClickHidesAndShowsAgainAndOtherButtonsDoNothing) {
    window.show();
    // A double click is played as two activations: Trigger hides the window, then DoubleClick
    // brings it back.
    handleTrayActivation(window, QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window.isVisible());
    handleTrayActivation(window, QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(shownNormal(window));

    for (auto reason : {QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown}) {
        handleTrayActivation(window, reason);
        EXPECT_TRUE(shownNormal(window)) << reason;
    }
}

TEST_F(TrayTest, NewCaseAndAdvancedQueryBringTheProgramBackThenActAsTheirButtons) {
    struct Case {
        const char* item;
        const char* button;
    };
    const Case cases[] = {
        {"托盘菜单_新建病例", "按钮_新建病例"},
        {"托盘菜单_病例高级查询", "按钮_病例高级查询"},
    };
    for (const auto& c : cases) {
        window.show();
        hidePrograms();
        QSignalSpy clicked = clicks(c.button);
        // Recorded inside the click itself, because the window is visible after the trigger
        // whichever came first. A click sent before the window was restored would leave this
        // false.
        bool shownWhenClicked = false;
        QObject::connect(window.clientArea()->findChild<QAbstractButton*>(QString::fromUtf8(c.button)),
                         &QAbstractButton::clicked, &window, [&] { shownWhenClicked = shownNormal(window); });
        trigger(c.item);
        EXPECT_EQ(clicked.count(), 1) << c.item;
        EXPECT_TRUE(shownWhenClicked) << c.item;
    }
}

TEST_F(TrayTest, AboutBoxShowsTheProgramsVersion) {
    for (const char* item : {"托盘菜单_关于", "关于_关于程序"}) {
        testProgram.messages.clear();
        trigger(item);
        ASSERT_EQ(testProgram.messages.size(), 1) << item;
        const MessageRequest& box = testProgram.messages.front();
        EXPECT_EQ(box.text, QStringLiteral("qarn病例系统\r\n软件版本：  1.0.1.4")) << item;
        EXPECT_EQ(box.title, QStringLiteral("关于")) << item;
        EXPECT_EQ(box.icon, MessageIcon::Information) << item;
        EXPECT_EQ(box.buttons, MessageButtons::Ok) << item;
        EXPECT_TRUE(box.foreground) << item;
    }
}

TEST_F(TrayTest, FolderHelpAndWebsiteOpenWithTheDefaultHandlerAndReportNothing) {
    const QString data = QUrl::fromLocalFile(program().dataDirectory).toString();
    // The path is joined without adding a slash, so resourceDirectory has to end in one for this
    // to name a file inside it.
    const QString help =
        QUrl::fromLocalFile(program().resourceDirectory + QStringLiteral("帮助文档/index.html")).toString();
    const QString website = officialWebsiteAddress();
    struct Case {
        const char* item;
        QString target;
    };
    const Case cases[] = {
        {"查看_打开病例数据目录", data},
        {"关于_软件帮助", help},
        {"关于_官方网站", website},
        {"托盘菜单_官方网站", website},
    };
    testProgram.shellAnswer = false;  // the system cannot open it: still no message
    for (const auto& c : cases) {
        // Requests are cleared for each item, so exactly one must come from it. Messages are not
        // cleared, so the check after the loop covers all the items.
        testProgram.shellRequests.clear();
        trigger(c.item);
        ASSERT_EQ(testProgram.shellRequests.size(), 1) << c.item;
        EXPECT_EQ(testProgram.shellRequests.front().kind, ShellRequest::Kind::OpenUrl) << c.item;
        EXPECT_EQ(testProgram.shellRequests.front().target, c.target) << c.item;
    }
    EXPECT_TRUE(testProgram.messages.isEmpty());
    EXPECT_TRUE(QUrl(website).isValid());
}

}  // namespace
}  // namespace qarn
