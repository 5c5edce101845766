/*
 * Exercises the template management window: paging, deleting, adding and editing, plus the main
 * menu entry that opens it. Each test fills the table through SQL, opens the window, presses its
 * buttons and then compares the recorded messages, the list and the stored rows. Dialogs that the
 * window opens are played through run.onModal, which runs while the button click is still in
 * progress. Message answers come from run.answer, and once those are used up a question counts as
 * agreed to.
 */
#include "app/MainWindow.h"
#include "templates/AddTemplateWindow.h"
#include "templates/TemplateFixture.h"
#include "templates/TemplateWindow.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QTableView>
#include <QTextEdit>

namespace qarn::test {
namespace {

class TemplateWindowTest : public ::testing::Test {
protected:
    TemplateWindow& open() {
        // The new window is built before the old one is destroyed, so for a moment two exist when
        // a test calls open() again.
        window = std::make_unique<TemplateWindow>(program());
        return *window;
    }
    // Needs an earlier open(), as does loadMore(): both dereference window.
    QTableView* list() { return find<QTableView>(*window, u"列表框_模板信息"); }
    QPushButton* loadMore() { return find<QPushButton>(*window, u"按钮_加载更多"); }

    TestProgram run;
    // Must stay below run, so that the window is destroyed before the program state it uses.
    std::unique_ptr<TemplateWindow> window;
};

// After opening and after each press of 加载更多: the rows listed and whether the button is enabled.
TEST_F(TemplateWindowTest, PagesOfFiftyFollowTheLoadMoreRule) {
    struct Case {
        int stored;
        std::vector<std::pair<int, bool>> steps;
    };
    // Exactly 50 templates disable the button at once, but 100 leave it enabled after the second
    // full page; only a third press, which finds nothing, disables it.
    const Case cases[] = {
        {50, {{50, false}}},
        {51, {{50, true}, {51, false}}},
        {100, {{50, true}, {100, true}, {100, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Without clearing, the counts would add up over the cases, and the last number would no
        // longer equal c.stored.
        ASSERT_TRUE(runSql(program().database, QStringLiteral("DELETE FROM case_templates")));
        storeTemplates(c.stored);
        open();
        for (std::size_t step = 0; step < c.steps.size(); ++step) {
            if (step > 0) click(*window, u"按钮_加载更多");
            const auto [rows, enabled] = c.steps[step];
            EXPECT_EQ(list()->model()->rowCount(), rows) << "step " << step;
            EXPECT_EQ(loadMore()->isEnabled(), enabled) << "step " << step;
        }
        const QStringList numbers = listColumn(*list(), 0);
        EXPECT_EQ(numbers.constLast(), QString::number(c.stored));
        EXPECT_EQ(listColumn(*list(), 1).constLast(), QStringLiteral("T%1").arg(c.stored));
    }
    // The press that finds no further rows stays silent too.
    EXPECT_TRUE(run.messages.isEmpty());
}

TEST_F(TemplateWindowTest, LoadingMoreSelectsTheFirstNewRowAlsoFromTheKeyboard) {
    storeTemplates(120);
    open();
    // Column 10 holds the remarks, the last of the nine texts; index 49 is the fiftieth row.
    EXPECT_EQ(listColumn(*list(), 10).value(49), QStringLiteral("k50"));
    click(*window, u"按钮_加载更多");
    // The first page fills rows 0 to 49, so the first new row is 50.
    EXPECT_EQ(list()->selectionModel()->selectedRows().value(0).row(), 50);
    // Down on the last loaded row, 99, fetches the remaining 20 templates and moves on to row 100,
    // just as the button would.
    list()->selectRow(99);
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(list()->model()->rowCount(), 120);
    EXPECT_EQ(list()->selectionModel()->selectedRows().value(0).row(), 100);
}

TEST_F(TemplateWindowTest, AnEmptyTableIsReportedOnOpening) {
    open();
    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("病例模板为空，请添加病例模板。")});
    EXPECT_EQ(run.messages.value(0).title, QStringLiteral("信息："));
    // With nothing stored there is nothing more to load, so the button starts out disabled.
    EXPECT_FALSE(loadMore()->isEnabled());
}

TEST_F(TemplateWindowTest, DeleteAsksBeforeItChecksTheSelection) {
    storeTemplates(3);
    open();
    const QString question = QStringLiteral("是否删除该模板？");
    // The answers are used in order: Yes to the question with no row selected, Ok to the hint that
    // follows, and No to the question once row 1 is selected.
    run.answer({MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::No});
    click(*window, u"按钮_删除模板");
    list()->selectRow(1);
    click(*window, u"按钮_删除模板");
    EXPECT_EQ(run.messageTexts(), QStringList({question, "请在列表中选择您要删除的模板。", question}));
    EXPECT_EQ(run.messages.value(0).title, QStringLiteral("删除提示"));
    EXPECT_EQ(run.messages.value(0).buttons, MessageButtons::YesNo);
    EXPECT_TRUE(run.messages.value(0).destroysData);
    // Neither press deleted anything: the first had no row, the second was declined.
    EXPECT_EQ(storedTitles().size(), 3);

    run.messages.clear();
    // Row 1 is still selected after the declined question, and the scripted answers are spent, so
    // this press deletes T2.
    click(*window, u"按钮_删除模板");
    EXPECT_EQ(run.messageTexts(), QStringList({question, "删除成功。"}));
    EXPECT_EQ(run.messages.value(1).title, QStringLiteral("恭喜"));
    EXPECT_EQ(storedTitles(), QStringList({"T1", "T3"}));
    // The numbers close up after a deletion: T3 was number 3 and is now number 2. A listed number
    // is therefore no lasting key for a template.
    EXPECT_EQ(listColumn(*list(), 0), QStringList({"1", "2"}));
    EXPECT_EQ(listColumn(*list(), 1), QStringList({"T1", "T3"}));
}

TEST_F(TemplateWindowTest, AddingStoresTheTitleAndNineTextsAsTyped) {
    storeTemplates(1);
    open();
    run.onModal = [](QDialog& add) {
        EXPECT_EQ(add.windowTitle(), QStringLiteral("添加病例模板"));
        EXPECT_EQ(find<QPushButton>(add, u"按钮_确定添加")->text(), QStringLiteral("确定添加"));
        // Pressed with an empty title on purpose: the dialog refuses, reports it and stays usable
        // for the second attempt.
        click(add, u"按钮_确定添加");
        find<QTextEdit>(add, u"编辑框_病名")->setPlainText(QStringLiteral("腰肌劳损"));
        find<QTextEdit>(add, u"编辑框_主诉")->setPlainText(QStringLiteral("腰痛\n三天"));
        find<QTextEdit>(add, u"编辑框_备注")->setPlainText(QStringLiteral("复诊"));
        click(add, u"按钮_确定添加");
        return add.result();
    };
    click(*window, u"按钮_添加模板");
    EXPECT_EQ(run.messageTexts(), QStringList({"请输入病名后在进行添加。", "添加成功！"}));
    // In SQL, joining with NULL gives NULL. The untouched present_illness must therefore be stored
    // as empty text, while department, which really is NULL, needs ifnull to show as "-".
    EXPECT_EQ(
        queryColumn(program().database,
                    QStringLiteral("SELECT backup1 || '|' || chief_complaint || '|' || present_illness || '|' || "
                                   "remarks || '|' || ifnull(department, '-') FROM case_templates WHERE rowid = 2")),
        QStringList{QStringLiteral("腰肌劳损|腰痛\n三天||复诊|-")});
    EXPECT_EQ(listColumn(*list(), 1), QStringList({"T1", "腰肌劳损"}));
}

TEST_F(TemplateWindowTest, EditingChangesOnlyTheChosenTemplate) {
    storeTemplates(3);
    open();
    click(*window, u"按钮_编辑模板");
    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("请选择您要编辑的病例模板。")});
    // The missing selection is caught before any dialog opens.
    EXPECT_TRUE(run.modalWindowsOpened.isEmpty());

    run.messages.clear();
    run.onModal = [](QDialog& edit) {
        // The same dialog serves adding and editing; the button's text and the filled fields show
        // that it was opened on T2.
        EXPECT_EQ(find<QPushButton>(edit, u"按钮_确定添加")->text(), QStringLiteral("确定编辑"));
        EXPECT_EQ(find<QTextEdit>(edit, u"编辑框_病名")->toPlainText(), QStringLiteral("T2"));
        EXPECT_EQ(find<QTextEdit>(edit, u"编辑框_医生批注")->toPlainText(), QStringLiteral("h2"));
        EXPECT_EQ(find<QTextEdit>(edit, u"编辑框_备注")->toPlainText(), QStringLiteral("k2"));
        find<QTextEdit>(edit, u"编辑框_病名")->setPlainText(QStringLiteral("改名"));
        click(edit, u"按钮_确定添加");
        return edit.result();
    };
    list()->selectRow(1);
    click(*window, u"按钮_编辑模板");
    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("编辑成功！")});
    EXPECT_EQ(storedTitles(), QStringList({"T1", "改名", "T3"}));
    // The remarks were never edited, so saving must write them back unchanged.
    EXPECT_EQ(queryColumn(program().database, QStringLiteral("SELECT remarks FROM case_templates WHERE rowid = 2")),
              QStringList{"k2"});
}

TEST_F(TemplateWindowTest, EditingATemplateThatIsGoneFailsToSave) {
    storeTemplates(2);
    // Number 5 does not exist among two templates. Opening gives empty fields and no message; only
    // saving fails, and it must not insert a new template instead.
    AddTemplateWindow edit(program(), 5);
    EXPECT_TRUE(find<QTextEdit>(edit, u"编辑框_病名")->toPlainText().isEmpty());
    find<QTextEdit>(edit, u"编辑框_病名")->setPlainText(QStringLiteral("新"));
    click(edit, u"按钮_确定添加");
    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("添加失败。")});
    EXPECT_EQ(run.messages.value(0).icon, MessageIcon::Error);
    EXPECT_EQ(storedTitles(), QStringList({"T1", "T2"}));
}

TEST(TemplateMenu, TheMenuItemOpensTheWindow) {
    TestProgram run;
    // Stored so that the opened window has rows and does not report an empty table, which would
    // break the check for no messages.
    storeTemplates(2);
    MainWindow mainWindow(program());
    mainWindow.findChild<QAction*>(QStringLiteral("选项_病例模板管理"))->trigger();
    EXPECT_EQ(run.modalWindowsOpened, QStringList{QStringLiteral("TemplateWindow")});
    EXPECT_TRUE(run.messages.isEmpty());
}

}  // namespace
}  // namespace qarn::test
