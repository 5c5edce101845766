/*
 * Renders a window with two buttons into an image and looks for the focus colour beside each,
 * first with one button focused and then with the other.
 */
#include "ui/FocusMark.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace qarn {
namespace {

// The ring follows the focus: drawn just outside the focused button, gone from the one before.
TEST(FocusMark, RingsTheFocusedControlOnly) {
    markFocusClearly();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QPushButton(QStringLiteral("一"), &window);
    auto* second = new QPushButton(QStringLiteral("二"), &window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    // Without an active window no button would really have the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Samples the second pixel outside the left edge and the second below the bottom edge, since
    // left() and bottom() are the outermost pixels inside the button. Widget coordinates serve as
    // image coordinates, which holds at a device pixel ratio of 1.
    const auto ringed = [&window](const QWidget& button) {
        const QImage image = window.grab().toImage();
        const QRect place = button.geometry();
        return image.pixelColor(place.left() - 2, place.center().y()) == focusMarkColour &&
               image.pixelColor(place.center().x(), place.bottom() + 2) == focusMarkColour;
    };

    first->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(ringed(*first));
    EXPECT_FALSE(ringed(*second));

    second->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(ringed(*first));
    EXPECT_TRUE(ringed(*second));
}

}  // namespace
}  // namespace qarn
