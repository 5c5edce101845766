/*
 * Checks the integer arithmetic behind window scaling with plain rectangles and no widgets.
 * Rounding comes first, then the scaling of children and of whole windows that builds on it, then
 * fitting into a screen and following anchored edges. The expected values are exact, so a change
 * in rounding or in the order of steps shows up as a difference of one pixel.
 */
#include "ui/ScaleGeometry.h"

#include <gtest/gtest.h>

namespace qarn {
namespace {

struct MulDivCase {
    int value, numerator, denominator, expected;
};

// Adding half the denominator and dividing would be wrong for negative values: -12.5 has to become
// -13, the mirror of 12.5 becoming 13.
TEST(MulDivRound, RoundsHalvesAwayFromZero) {
    const MulDivCase cases[] = {
        {1622, 96, 100, 1557},                                    // 1557.12
        {795, 96, 100, 763},                                      // 763.2
        {1622, 144, 100, 2336},                                   // 2335.68
        {795, 144, 100, 1145},                                    // 1144.8
        {125, 10, 100, 13},                                       // 12.5 up
        {-125, 10, 100, -13},                                     // -12.5 away from zero
        {50, 1, 100, 1},                                          // 0.5 up
        {49, 1, 100, 0},        {-50, 1, 100, -1}, {7, 1, 3, 2},  // 2.33
        {8, 1, 3, 3},                                             // 2.67
        {0, 96, 100, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mulDivRound(c.value, c.numerator, c.denominator), c.expected)
            << c.value << " * " << c.numerator << " / " << c.denominator;
    }
}

TEST(ScaledChildRect, ScalesPlaceAndSizeEach) {
    EXPECT_EQ(scaledChildRect(QRect(1384, 616, 224, 48), 96, 100), QRect(1329, 591, 215, 46));
    EXPECT_EQ(scaledChildRect(QRect(1384, 616, 224, 48), 144, 100), QRect(1993, 887, 323, 69));
    // Size is rounded by itself and not derived from scaled edges. Top 32 and height 32 each
    // become 31 (30.72), which puts the bottom at 62, although the edge at 64 would scale to 61
    // (61.44).
    EXPECT_EQ(scaledChildRect(QRect(232, 32, 72, 32), 96, 100), QRect(223, 31, 69, 31));
}

struct TopLevelCase {
    const char* what;
    QRect outer;
    QSize client;
    int numerator;
    QRect expected;
};

// Only the client area is scaled; the difference between outer and client is added back unchanged.
// At 96 the client height 795 becomes 763, and the 30 pixels of menu bar make 793. The window then
// moves by half the change: 65 narrower gives 32 to the right, from 50 to 82. Halves are cut
// toward zero, so a change of one pixel moves nothing.
TEST(ScaledTopLevelRect, KeepsFrameAndCentre) {
    // MainWindow: 1622 x 795 client under a 30 pixel menu bar, no frame, at 50,50.
    const TopLevelCase cases[] = {
        {"96 dpi shrinks around the centre", {50, 50, 1622, 825}, {1622, 795}, 96, {82, 66, 1557, 793}},
        {"144 dpi grows around the centre", {50, 50, 1622, 825}, {1622, 795}, 144, {-307, -125, 2336, 1175}},
        {"frame of 8 and 31 keeps its size", {50, 50, 1638, 856}, {1622, 795}, 96, {82, 66, 1573, 824}},
        {"odd growth truncates toward zero", {10, 10, 100, 100}, {100, 100}, 101, {10, 10, 101, 101}},
        {"odd shrink truncates toward zero", {10, 10, 101, 101}, {101, 101}, 99, {10, 10, 100, 100}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scaledTopLevelRect(c.outer, c.client, c.numerator, 100), c.expected) << c.what;
    }
}

// Size is limited first, then the position. The third rectangle would end at 2557, so its left
// edge moves back to 1920 - 1557 = 363, and its top to 1040 - 793 = 247.
TEST(FittedToArea, ShrinksAndMovesIntoTheAvailableArea) {
    const QRect screen(0, 0, 1920, 1040);
    EXPECT_EQ(fittedToArea(QRect(82, 66, 1557, 793), screen), QRect(82, 66, 1557, 793));
    EXPECT_EQ(fittedToArea(QRect(-307, -125, 2336, 1175), screen), QRect(0, 0, 1920, 1040));
    EXPECT_EQ(fittedToArea(QRect(1000, 500, 1557, 793), screen), QRect(363, 247, 1557, 793));
}

struct AnchorCase {
    const char* what;
    QRect recorded;
    Anchors anchors;
    int dW, dH;
    QRect expected;
};

TEST(AnchoredRect, FollowsTheAnchoredEdgesFromTheRecordedRectangle) {
    // The flags stand for left, top, right and bottom, followed by the least width and height.
    const Anchors leftTop{true, true, false, false, 0, 0};
    const Anchors all{true, true, true, true, 100, 100};
    const Anchors leftBottom{true, false, false, true, 100, 90};
    const Anchors rightOnly{false, false, true, false, 0, 0};
    const Anchors none{false, false, false, false, 0, 0};
    // dW and dH are the change of the client size since the rectangle was recorded. Opposite
    // anchors stretch: 1600 - 65 = 1535. A bottom anchor alone moves: 624 - 32 = 592. The minimum
    // height of 90 is applied without shifting the top, so the button grows downwards. Without a
    // bottom anchor dH has no effect, as in the case that moves only to the right.
    const AnchorCase cases[] = {
        {"left and top stay", {784, 24, 176, 64}, leftTop, -65, -32, {784, 24, 176, 64}},
        {"list stretches", {8, 104, 1600, 504}, all, -65, -32, {8, 104, 1535, 472}},
        {"list grows", {8, 104, 1600, 504}, all, 300, 200, {8, 104, 1900, 704}},
        {"list never below 100 x 100", {8, 104, 1600, 504}, all, -1600, -500, {8, 104, 100, 100}},
        {"bottom button follows and is 90 high", {16, 624, 248, 72}, leftBottom, -65, -32, {16, 592, 248, 90}},
        {"bottom button far up keeps its minimum", {336, 624, 304, 72}, leftBottom, -1500, -600, {336, 24, 304, 90}},
        {"right only moves along", {100, 10, 50, 20}, rightOnly, 30, 40, {130, 10, 50, 20}},
        {"no anchor stays", {100, 10, 50, 20}, none, 30, 40, {100, 10, 50, 20}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(anchoredRect(c.recorded, c.anchors, c.dW, c.dH), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace qarn
