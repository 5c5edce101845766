/*
 * Applies scaling and anchoring to the real main window and to small plain windows, then compares
 * control geometry. Scaling multiplies the place and size of controls, but anchored ones are
 * afterwards laid out from their recorded rectangles and the current client size. Tests that need
 * a layout pass show the window and wait, since window sizes may change only after events are
 * handled.
 */
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "support/Seams.h"
#include "support/WaitFor.h"
#include "app/ProgramValues.h"
#include "ui/ScaleWindow.h"
#include "ui/ScreenFit.h"

#include <gtest/gtest.h>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

namespace qarn {
namespace {

// A missing control gives a null rectangle, so a renamed control shows up as a failed comparison
// and not as a crash.
QRect geometryOf(const MainWindow& window, const char* name) {
    auto* control = window.clientArea()->findChild<QWidget*>(QString::fromUtf8(name));
    return control ? control->geometry() : QRect();
}

class MainWindowLayout : public ::testing::Test {
protected:
    // Present for the whole of each test, so it outlives the windows created from program() in the
    // test body.
    test::TestProgram testProgram;
};

// Controls that are not anchored keep the geometry scaling gives them.
TEST_F(MainWindowLayout, ScalingMovesAndSizesEveryUnanchoredControl) {
    struct Case {
        const char* name;
        QRect at96;
        QRect at144;
    };
    const Case cases[] = {
        {"按钮_加载更多", {1329, 591, 215, 46}, {1993, 887, 323, 69}},
        {"分组框1", {223, 31, 69, 31}, {334, 46, 104, 46}},
        {"分组框2", {323, 192, 61, 38}, {484, 288, 92, 58}},
        {"标签_热键标签", {307, 246, 131, 61}, {461, 369, 196, 92}},
    };
    // A fresh window for each dpi, so the second scaling does not start from the result of the
    // first.
    for (int dpi : {96, 144}) {
        MainWindow window{program()};
        // The denominator comes first: 96 over 100 takes the left edge 1384 to 1328.64, rounded to
        // 1329.
        scaleWindow(window, 100, dpi, true);
        for (const auto& c : cases) {
            EXPECT_EQ(geometryOf(window, c.name), dpi == 96 ? c.at96 : c.at144) << c.name << " at " << dpi;
        }
    }
}

// The screenDpi is the numerator unless one is given.
TEST_F(MainWindowLayout, ScreenDpiIsTheNumeratorByDefault) {
    setScreenDpi(144);
    MainWindow window{program()};
    scaleWindow(window, 100);
    // The same rectangle as the explicit 144 gives: 1384 * 144 / 100 = 1992.96, rounded to 1993.
    EXPECT_EQ(geometryOf(window, "按钮_加载更多"), QRect(1993, 887, 323, 69));
}

// After start-up the anchored controls come from their recorded rectangles, whatever scaling did, on a
// screen large enough for the designed rows.
TEST_F(MainWindowLayout, AnchoredControlsFollowTheClientAreaAfterScaling) {
    setAvailableScreenAreaForTesting(QRect(0, 0, 2560, 1400));
    for (int dpi : {96, 144}) {
        MainWindow window{program()};
        // Called while the controls still have their designed places. After scaling, the recorded
        // rectangles would already be scaled ones.
        anchorMainWindowControls(window);
        scaleWindow(window, 100, dpi, true);
        window.show();
        ASSERT_TRUE(test::waitFor([&] { return window.isVisible(); }));
        QCoreApplication::processEvents();
        const QSize client = window.clientArea()->size();
        // Held by left and top only, so it is back at its designed rectangle for both dpi values.
        EXPECT_EQ(geometryOf(window, "按钮_新建病例"), QRect(784, 24, 176, 64)) << dpi;
        EXPECT_EQ(geometryOf(window, "编辑框_搜索"), QRect(160, 32, 408, 40)) << dpi;
        // The list keeps its margins of 8 and 14 (right) and 187 (bottom) to the client edges.
        const QRect list = geometryOf(window, "列表框_患者信息");
        EXPECT_EQ(list.topLeft(), QPoint(8, 104)) << dpi;
        // 22 is the left margin 8 plus the right margin 14; the 291 below is the top 104 plus the
        // bottom margin 187.
        EXPECT_EQ(list.width(), qMax(100, client.width() - 22)) << dpi;
        EXPECT_EQ(list.height(), qMax(100, client.height() - 291)) << dpi;
        const QRect add = geometryOf(window, "按钮_增加病例记录");
        EXPECT_EQ(add.height(), 90) << dpi;
        EXPECT_EQ(add.left(), 16) << dpi;
        // The recorded button is 72 high and ends 99 above the client's lower edge. The top is
        // worked out from those 72, even though the button is shown 90 high.
        EXPECT_EQ(add.top(), client.height() - 99 - 72) << dpi;
    }
    setAvailableScreenAreaForTesting(QRect());
}

TEST_F(MainWindowLayout, VeryNarrowWindowKeepsTheMinimums) {
    MainWindow window{program()};
    anchorMainWindowControls(window);
    window.show();
    ASSERT_TRUE(test::waitFor([&] { return window.isVisible(); }));
    struct Case {
        QSize client;
        QRect list;
        QRect addCase;
        QRect printForm;
    };
    // At 400 x 300 the list would be 300 - 291 = 9 high and is held at 100, while the button goes
    // to 624 + 300 - 795 = 129. Sizes have minimums but positions do not: at a height of 150 the
    // button's top is -21.
    const Case cases[] = {
        {{1622, 795}, {8, 104, 1600, 504}, {16, 624, 248, 90}, {960, 624, 248, 90}},
        {{400, 300}, {8, 104, 378, 100}, {16, 129, 248, 90}, {960, 129, 248, 90}},
        {{120, 150}, {8, 104, 100, 100}, {16, -21, 248, 90}, {960, -21, 248, 90}},
        {{1900, 1000}, {8, 104, 1878, 709}, {16, 829, 248, 90}, {960, 829, 248, 90}},
    };
    // resize sets the size of the whole window, so the menu bar's height is added to reach the
    // wanted client size.
    const int menuHeight = window.height() - window.clientArea()->height();
    for (const auto& c : cases) {
        window.resize(c.client.width(), c.client.height() + menuHeight);
        // The window system may apply a resize later, so the geometry is read only once the client
        // has the new size.
        ASSERT_TRUE(test::waitFor([&] { return window.clientArea()->size() == c.client; }))
            << c.client.width() << "x" << c.client.height() << " got " << window.clientArea()->width();
        EXPECT_EQ(geometryOf(window, "列表框_患者信息"), c.list) << c.client.width();
        EXPECT_EQ(geometryOf(window, "按钮_增加病例记录"), c.addCase) << c.client.width();
        EXPECT_EQ(geometryOf(window, "按钮_打印处置单"), c.printForm) << c.client.width();
        // Not tied to the right or bottom edge, so it stays at 1000 even in a client 120 wide.
        EXPECT_EQ(geometryOf(window, "按钮_病例高级查询"), QRect(1000, 24, 240, 64)) << c.client.width();
        // 加载更多 keeps its distance to the lower right corner, so it never leaves a smaller window.
        EXPECT_EQ(geometryOf(window, "按钮_加载更多"),
                  QRect(1384 + c.client.width() - 1622, 616 + c.client.height() - 795, 224, 48))
            << c.client.width();
    }
}

// The client shrinks by 8 and 4, so the window moves by half of that, from 50, 50 to 54, 52. The
// child scales from its own place: 20 becomes 19.2, rounded to 19, and 30 becomes 28.8, rounded to
// 29.
TEST(ScaleTopLevel, SmallWindowScalesItsClientAroundItsCentre) {
    QWidget window;
    window.setGeometry(50, 50, 200, 100);
    auto* child = new QPushButton(&window);
    child->setGeometry(10, 20, 50, 30);
    scaleWindow(window, 100, 96, true);
    EXPECT_EQ(window.geometry(), QRect(54, 52, 192, 96));
    EXPECT_EQ(child->geometry(), QRect(10, 19, 48, 29));
}

TEST(ScaleTopLevel, WindowLargerThanTheScreenIsFittedToIt) {
    QWidget window;
    // Taken from the real screen, so the test holds for whatever size it has. Scaling a window of
    // that size by 1.44 makes it too large in both directions.
    const QRect available = window.screen()->availableGeometry();
    window.setGeometry(50, 50, available.width(), available.height());
    scaleWindow(window, 100, 144, true);
    EXPECT_TRUE(available.contains(window.frameGeometry())) << window.frameGeometry().width();
    // All of the screen but the room kept for the frame the window manager adds when it is shown.
    EXPECT_EQ(window.size(), available.size() - QSize(8, 36));
}

}  // namespace
}  // namespace qarn
