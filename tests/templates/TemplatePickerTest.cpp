/*
 * Drives the template picker through its paging, its search by number and the handing over of a
 * chosen template, then repeats the choice from inside the case window. Templates come from
 * storeTemplates, so the expected texts follow from the number: template 2 is T2 with a2 to k2.
 * Picker tests call open() first and read the result from the window, while the last test has the
 * case window open the picker and steers it through run.onModal.
 */
#include "patients/NewCaseWindow.h"
#include "templates/TemplateFixture.h"
#include "templates/TemplatePickerWindow.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTableView>
#include <QTextEdit>

namespace qarn::test {
namespace {

class TemplatePickerTest : public ::testing::Test {
protected:
    TemplatePickerWindow& open() {
        window = std::make_unique<TemplatePickerWindow>(program());
        return *window;
    }
    // Like searchBox(), this dereferences window, so open() must have been called before.
    QTableView* list() { return find<QTableView>(*window, u"列表框_病例插入"); }
    QLineEdit* searchBox() { return find<QLineEdit>(*window, u"编辑框_搜索"); }

    TestProgram run;
    // Declared after run, so it is destroyed first and the window never outlives the program state
    // it was built on.
    std::unique_ptr<TemplatePickerWindow> window;
};

TEST_F(TemplatePickerTest, PagesOfTwentyFromTheStartNumber) {
    storeTemplates(45);
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("选择病例模板"));
    // Each pair holds the rows listed and the start number afterwards. With 45 templates, full
    // pages move the start to 21 and 41; the short last page leaves it at 45, not 46, and a
    // further press adds nothing.
    const std::pair<int, int> steps[] = {{20, 21}, {40, 41}, {45, 45}, {45, 45}};
    for (std::size_t step = 0; step < std::size(steps); ++step) {
        // Step 0 checks the page loaded by opening, before any press.
        if (step > 0) click(*window, u"按钮_加载更多");
        EXPECT_EQ(list()->model()->rowCount(), steps[step].first) << step;
        EXPECT_EQ(window->startNumber(), steps[step].second) << step;
    }
    EXPECT_EQ(listColumn(*list(), 0).constLast(), QStringLiteral("45"));
    EXPECT_EQ(list()->model()->columnCount(), 9);
    EXPECT_EQ(list()->model()->headerData(8, Qt::Horizontal).toString(), QStringLiteral("处方/处置："));
    EXPECT_TRUE(run.messages.isEmpty());
}

TEST_F(TemplatePickerTest, WithoutTemplatesTheListIsEmptyAndSilent) {
    open();
    EXPECT_EQ(list()->model()->rowCount(), 0);
    click(*window, u"按钮_加载更多");
    EXPECT_TRUE(run.messages.isEmpty());
}

TEST_F(TemplatePickerTest, SearchByNumber) {
    storeTemplates(25);
    open();
    // Besides one hit, the inputs cover text that is no number, a number below the first and one
    // past the 25 stored. The hit comes first because the check after the loop relies on its row
    // still being listed.
    const std::pair<const char*, QStringList> cases[] = {{"3", {"3"}}, {"abc", {}}, {"0", {}}, {"26", {}}};
    for (const auto& [text, found] : cases) {
        SCOPED_TRACE(text);
        run.messages.clear();
        searchBox()->setText(QString::fromUtf8(text));
        QTest::keyClick(searchBox(), Qt::Key_Return);
        EXPECT_TRUE(searchBox()->text().isEmpty());
        if (found.isEmpty()) {
            EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("为查询到病例模板。")});
            // A miss keeps the focus in the box for another try; a hit moves it to the list, where
            // Return can choose the row.
            EXPECT_EQ(window->focusWidget(), searchBox());
        } else {
            EXPECT_TRUE(run.messages.isEmpty());
            EXPECT_EQ(listColumn(*list(), 0), found);
            EXPECT_EQ(listColumn(*list(), 1), QStringList{"T3"});
            EXPECT_EQ(window->focusWidget(), list());
        }
    }
    // The start number stayed: an empty search loads the next page after the one row.
    click(*window, u"按钮_搜索");
    EXPECT_EQ(listColumn(*list(), 0).mid(0, 2), QStringList({"3", "21"}));
    // Row 3 plus rows 21 to 25 makes six, so the three failed searches did not clear the list.
    EXPECT_EQ(list()->model()->rowCount(), 6);
}

TEST_F(TemplatePickerTest, ChoosingHandsOverAllNineTexts) {
    storeTemplates(3);
    open();
    searchBox()->setText(QStringLiteral("2"));
    QTest::keyClick(searchBox(), Qt::Key_Return);
    // No row is clicked first: after a hit, Return in the list is enough to choose the found
    // template.
    QTest::keyClick(list(), Qt::Key_Return);
    ASSERT_TRUE(window->chosen().has_value());
    EXPECT_EQ(*window->chosen(), (CaseTexts{"a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2", "k2"}));
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

// The case window's fields take all nine texts of a chosen template; a picker closed without a
// choice leaves them as typed.
TEST_F(TemplatePickerTest, ImportingFillsTheCaseFieldsOnlyWhenATemplateWasChosen) {
    seedDoctor(program().database, QStringLiteral("李医生"));
    storeTemplates(2);
    NewCaseWindow caseWindow(program());
    auto* chief = find<QTextEdit>(caseWindow, u"编辑框_主诉");
    auto* remarks = find<QTextEdit>(caseWindow, u"编辑框_备注");
    auto* name = find<QLineEdit>(caseWindow, u"编辑框_姓名");
    chief->setPlainText(QStringLiteral("手写的主诉"));
    name->setText(QStringLiteral("张三"));

    // This hook stands in for the user while the picker is open. Closing without a choice must
    // leave the typed complaint alone.
    run.onModal = [](QDialog& picker) {
        picker.show();
        picker.close();
        return picker.result();
    };
    click(caseWindow, u"按钮_导入病例模板");
    EXPECT_EQ(chief->toPlainText(), QStringLiteral("手写的主诉"));

    run.onModal = [](QDialog& picker) {
        picker.show();
        // Row 1 is the second template, hence a2, h2 and k2 below. The picker is shown first so
        // that the row has a place in the viewport to click.
        doubleClickRow(*find<QTableView>(picker, u"列表框_病例插入"), 1);
        return picker.result();
    };
    click(caseWindow, u"按钮_导入病例模板");
    EXPECT_EQ(run.modalWindowsOpened, QStringList({"TemplatePickerWindow", "TemplatePickerWindow"}));
    EXPECT_EQ(chief->toPlainText(), QStringLiteral("a2"));
    EXPECT_EQ(find<QTextEdit>(caseWindow, u"编辑框_医生批注")->toPlainText(), QStringLiteral("h2"));
    EXPECT_EQ(remarks->toPlainText(), QStringLiteral("k2"));
    // A template carries no patient data, so the import must not touch the name.
    EXPECT_EQ(name->text(), QStringLiteral("张三"));
}

}  // namespace
}  // namespace qarn::test
