/*
 * Sends hot key notifications straight to the main window and checks what it does in each state,
 * without a real key grab. A notification counts only when its identifier matches
 * program().hotKeyId, which SetUp fills in.
 */
#include "app/MainWindow.h"
#include "app/WindowSet.h"
#include "platform/GlobalHotKey.h"
#include "support/Seams.h"
#include "app/ProgramValues.h"

#include <gtest/gtest.h>
#include <QDialog>

namespace qarn {
namespace {

constexpr int registeredId = 0xBFFF;

class HotKeyTest : public ::testing::Test {
protected:
    void SetUp() override { program().hotKeyId = registeredId; }
    // The notification as the grab delivers it.
    void press(int id = registeredId) { Q_EMIT window.hotKey()->pressed(id); }
    // A minimized window still reports isVisible(), so the other two states have to be ruled out
    // as well.
    bool shownNormal() const { return window.isVisible() && !window.isMinimized() && !window.isMaximized(); }

    test::TestProgram testProgram;
    MainWindow window{program()};
};

TEST_F(HotKeyTest, ActsByTheStateOfMainWindow) {
    struct Case {
        const char* name;
        void (MainWindow::*bringInto)();
        bool hides;
    };
    const Case cases[] = {
        {"visible and normal", &MainWindow::showNormal, true},
        {"maximized", &MainWindow::showMaximized, false},
        {"minimized", &MainWindow::showMinimized, false},
    };
    for (const auto& c : cases) {
        // The press of the case before may have hidden the window, so each case starts from a
        // normal one.
        window.showNormal();
        (window.*c.bringInto)();
        press();
        if (c.hides) {
            EXPECT_FALSE(window.isVisible()) << c.name;
        } else {
            EXPECT_TRUE(shownNormal()) << c.name;
        }
    }
}

TEST_F(HotKeyTest, PressedTwiceHidesAndShowsAgainAndAfterMaximizedRestoresFirst) {
    // This dialog has no parent, so hiding the main window would not take it along by itself; the
    // hot key has to hide and show it too.
    QDialog doctors;
    doctors.setObjectName(QStringLiteral("DoctorWindow"));
    window.show();
    doctors.show();

    press();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(doctors.isVisible());
    press();
    EXPECT_TRUE(shownNormal());
    EXPECT_TRUE(doctors.isVisible());

    window.showMaximized();
    press();
    EXPECT_TRUE(shownNormal());
    press();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(HotKeyTest, ANotificationWithAnotherIdentifierIsIgnored) {
    window.show();
    press(registeredId + 1);
    EXPECT_TRUE(shownNormal());

    // Registration failed: nothing is ever taken for the hot key.
    program().hotKeyId = 0;
    // The identifiers are equal here, 0 and 0, and the press must still do nothing.
    press(0);
    EXPECT_TRUE(shownNormal());
}

}  // namespace
}  // namespace qarn
