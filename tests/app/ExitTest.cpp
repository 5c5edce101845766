/*
 * Checks the ways the program ends: through two menu actions that ask nothing, and through closing
 * the main window, which asks first. A closed database is the sign that the program has ended, so
 * SetUp first makes sure that it is open.
 */
#include "app/MainWindow.h"
#include "app/ProgramExit.h"
#include "support/Seams.h"
#include "app/ProgramValues.h"

#include <gtest/gtest.h>
#include <QAction>

namespace qarn {
namespace {

class ExitTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.show();
        ASSERT_TRUE(program().database.isOpen());
    }

    // Must stay above window: members are built in this order, and window already needs program().
    // They are destroyed in reverse, so the window goes first.
    test::TestProgram testProgram;
    MainWindow window{program()};
};

class ExitItemTest : public ExitTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExitItemTest, EndsWithoutAQuestion) {
    window.findChild<QAction*>(QString::fromUtf8(GetParam()))->trigger();
    EXPECT_TRUE(testProgram.messages.isEmpty());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(program().database.isOpen());
}

// The values are object names of actions, looked up with findChild.
INSTANTIATE_TEST_SUITE_P(MenuAndTray, ExitItemTest, ::testing::Values("查看_退出", "托盘菜单_退出"));

TEST_F(ExitTest, ClosingMainWindowAsksAndCancelKeepsEverything) {
    // The answer has to be queued before close(), which asks the question while it runs.
    testProgram.answer({MessageAnswer::Cancel});
    EXPECT_FALSE(window.close());

    ASSERT_EQ(testProgram.messages.size(), 1);
    const MessageRequest& box = testProgram.messages.front();
    EXPECT_EQ(box.text,
              QStringLiteral("确定退出qarn病例管理系统吗？\r\n您也可将程序最小化至托盘，热键为：Ctrl加Shift加逗号，"
                             "隐藏后在点击该热键即可快速显示。"));
    EXPECT_EQ(box.title, QStringLiteral("提示"));
    EXPECT_EQ(box.icon, MessageIcon::Question);
    EXPECT_EQ(box.buttons, MessageButtons::OkCancel);
    EXPECT_TRUE(box.foreground);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(program().database.isOpen());
}

TEST_F(ExitTest, ClosingMainWindowWithOkEndsTheProgram) {
    testProgram.answer({MessageAnswer::Ok});
    EXPECT_TRUE(window.close());
    EXPECT_EQ(testProgram.messages.size(), 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(program().database.isOpen());
}

TEST_F(ExitTest, AHiddenProgramEndsThroughTheTrayExitToo) {
    // The window is invisible from here on, so only the database can show that the exit worked.
    window.hide();
    window.findChild<QAction*>(QStringLiteral("托盘菜单_退出"))->trigger();
    EXPECT_TRUE(testProgram.messages.isEmpty());
    EXPECT_FALSE(program().database.isOpen());
    // Closing again later asks nothing and does nothing more.
    mainWindowWillBeDestroyed(window);
    EXPECT_TRUE(testProgram.messages.isEmpty());
}

}  // namespace
}  // namespace qarn
