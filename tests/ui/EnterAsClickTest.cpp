/*
 * Sends single key presses to buttons prepared by makeEnterClick and counts their clicked signals.
 * Both Enter keys must click, with the keypad modifier ignored, while Shift, Ctrl or Alt suppress
 * the click.
 */
#include "ui/EnterAsClick.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

namespace qarn {
namespace {

TEST(EnterAsClick, EnterWithoutShiftCtrlOrAltClicksTheButton) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    };
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 1},
        {Qt::Key_Enter, Qt::KeypadModifier, 1},
        {Qt::Key_Return, Qt::ShiftModifier, 0},
        {Qt::Key_Return, Qt::ControlModifier, 0},
        {Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier, 0},
        {Qt::Key_Space, Qt::NoModifier, 0},  // Space keeps Qt's own press-and-release click
    };
    // A new button for each case keeps held keys and connections from carrying over.
    for (const auto& c : cases) {
        QPushButton button;
        makeEnterClick(button);
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
        // Only the press is sent, without a release, so a counted click must come from the press
        // itself. Space gives 0 here because Qt clicks on its release.
        QTest::keyPress(&button, c.key, c.modifiers);
        EXPECT_EQ(clicks, c.clicks) << c.key << " " << c.modifiers.toInt();
    }
}

TEST(EnterAsClick, DisabledButtonIsNotClicked) {
    QPushButton button;
    makeEnterClick(button);
    button.setEnabled(false);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    QTest::keyPress(&button, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace qarn
