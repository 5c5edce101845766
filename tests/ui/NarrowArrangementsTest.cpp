/*
 * Builds a sample form, fits it into screens of different sizes and reads the arrangement back
 * from where the controls ended up. The helpers turn control positions into window coordinates,
 * count lines and check reading order, so the tests need not know which layout is in use. A wide
 * screen must leave the design alone, a narrow one must rearrange it without scrolling, and one
 * that is also low may scroll.
 */
#include "ui/NarrowArrangements.h"
#include "ui/ScreenFit.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>
#include <set>
#include <vector>

namespace qarn::test {
namespace {

// A dialog like the program's forms: a grid of label-and-box pairs, two pairs to a row, above a row of
// a labelled box and six buttons.
struct Form {
    // The dialog owns the controls, so the plain pointers below are valid as long as it lives. As
    // it sits on the heap, moving a Form leaves them valid.
    std::unique_ptr<QDialog> window = std::make_unique<QDialog>();
    std::vector<QWidget*> gridOrder;  // labels and boxes in reading order
    std::vector<QWidget*> rowOrder;
};

Form makeForm() {
    Form form;
    QDialog& window = *form.window;
    auto* grid = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        auto* box = new QLineEdit(&window);
        // Two boxes side by side need 600 pixels before labels, spacing and margins are added.
        box->setMinimumWidth(300);
        auto* label = new QLabel(QStringLiteral("项目%1：").arg(i), &window);
        label->setBuddy(box);
        // Each pair takes two grid columns: for i = 3 the label goes to row 1, column 2 and its
        // box to column 3.
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(box, i / 2, (i % 2) * 2 + 1);
        form.gridOrder.insert(form.gridOrder.end(), {label, box});
    }
    auto* row = new QHBoxLayout;
    auto* search = new QLineEdit(&window);
    auto* searchLabel = new QLabel(QStringLiteral("查找："), &window);
    searchLabel->setBuddy(search);
    row->addWidget(searchLabel);
    row->addWidget(search);
    form.rowOrder = {searchLabel, search};
    row->addStretch(1);
    for (int i = 0; i < 6; ++i) {
        auto* button = new QPushButton(QStringLiteral("按钮%1").arg(i), &window);
        // Six buttons of 150 need 900 pixels, so the row cannot stay on one line in a 700 pixel
        // screen.
        button->setMinimumSize(150, 40);
        row->addWidget(button);
        form.rowOrder.push_back(button);
    }
    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(grid);
    layout->addLayout(row);
    // Both arrangements are offered before the form is fitted; the tests call fitIntoScreen
    // afterwards.
    offerSingleColumn(window, *grid);
    offerWrapping(window, *row);
    return form;
}

// mapTo works through whatever parents lie between, so the result also holds for a control inside
// a scroll area. The window must be an ancestor of the control.
QRect inWindow(QWidget* control, QWidget& window) {
    return {control->mapTo(&window, QPoint(0, 0)), control->size()};
}

// Each control after the one before it: on the same line further right, or on a later line.
bool inReadingOrder(const std::vector<QWidget*>& controls, QWidget& window) {
    for (std::size_t i = 1; i < controls.size(); ++i) {
        const QRect before = inWindow(controls[i - 1], window);
        const QRect after = inWindow(controls[i], window);
        // Two controls share a line when the centre of the later one lies within the height of the
        // earlier, so a low label beside a tall button still counts as the same line. Lists with
        // fewer than two controls pass.
        const bool sameLine = after.center().y() >= before.top() && after.center().y() <= before.bottom();
        if (sameLine ? after.left() < before.right() : after.top() < before.bottom()) return false;
    }
    return true;
}

// Counts distinct vertical centres, not tops, so controls of different heights centred on one line
// count once.
int lines(const std::vector<QWidget*>& controls, QWidget& window) {
    std::set<int> tops;
    for (QWidget* control : controls) tops.insert(inWindow(control, window).center().y());
    return static_cast<int>(tops.size());
}

class NarrowArrangements : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a pretended screen does not leak into later tests.
    void TearDown() override { setAvailableScreenAreaForTesting(QRect()); }

    // The form fitted into a screen of the given width, as a window asks for 1500 pixels.
    Form fitted(int screenWidth) {
        // Set before the form is made and fitted. The height of 1000 leaves the width as the limit
        // being tested.
        setAvailableScreenAreaForTesting(QRect(0, 0, screenWidth, 1000));
        Form form = makeForm();
        fitIntoScreen(*form.window, QRect(0, 0, 1500, 500));
        form.window->show();
        return form;
    }
};

TEST_F(NarrowArrangements, AWideScreenShowsTheFormAsDesigned) {
    Form form = fitted(1920);
    EXPECT_EQ(lines(form.rowOrder, *form.window), 1);
    // Six pairs, two to a row, make three lines; one pair to a row makes six on the narrow screen.
    EXPECT_EQ(lines(form.gridOrder, *form.window), 3);
    EXPECT_TRUE(inReadingOrder(form.gridOrder, *form.window));
}

TEST_F(NarrowArrangements, ANarrowScreenGetsOnePairToARowAndTheButtonsOnLines) {
    Form form = fitted(700);
    QDialog& window = *form.window;
    EXPECT_EQ(window.findChild<QScrollArea*>(), nullptr) << "fits without scrolling sideways";
    EXPECT_LE(window.frameGeometry().width(), 700);
    EXPECT_EQ(lines(form.gridOrder, window), 6);
    EXPECT_GT(lines(form.rowOrder, window), 1);
    EXPECT_TRUE(inReadingOrder(form.gridOrder, window));
    EXPECT_TRUE(inReadingOrder(form.rowOrder, window));
    // The label stays on its box's line.
    EXPECT_EQ(inWindow(form.rowOrder[0], window).center().y(), inWindow(form.rowOrder[1], window).center().y());
    for (QWidget* control : form.rowOrder) EXPECT_TRUE(window.rect().contains(inWindow(control, window)));
}

TEST_F(NarrowArrangements, AScreenTooSmallEvenSoScrollsToTheFocusedControl) {
    // The same narrow width, but only 300 high, so the rearranged form no longer fits in height.
    setAvailableScreenAreaForTesting(QRect(0, 0, 700, 300));
    Form form = makeForm();
    QDialog& window = *form.window;
    fitIntoScreen(window, QRect(0, 0, 1500, 500));
    window.show();
    ASSERT_NE(window.findChild<QScrollArea*>(), nullptr);
    // From the last button back to the first box, so the view has to follow the focus in both
    // directions.
    for (QWidget* control : {form.rowOrder.back(), form.gridOrder[1]}) {
        control->setFocus();
        // Lets pending layout and scrolling finish before the position is read.
        QCoreApplication::processEvents();
        const QRect shown = inWindow(control, window);
        EXPECT_TRUE(window.rect().contains(shown)) << shown.y();
    }
}

}  // namespace
}  // namespace qarn::test
