/*
 * Works the phrase settings window against the test database and compares three things after each
 * action: the messages shown, the rows left in the tables and the texts in the list. A test calls
 * open() before it uses list() or click(), since both dereference the window. Messages pile up in
 * `run`, so a test with several steps clears them in between to read each step alone. The last
 * test goes through the main window's menu instead and needs no fixture.
 */
#include "app/MainWindow.h"
#include "phrases/PhraseFixture.h"
#include "phrases/PhrasePickerWindow.h"
#include "phrases/PhraseSettingsWindow.h"
#include "records/PhraseStore.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QTreeWidget>

namespace qarn::test {
namespace {

// address_phrases differs from the other eight: it has an address column in place of location and
// phrase, so the helpers below branch on its name.
const QStringList phraseTables{"chief_complaint_phrases",      "present_illness_phrases", "physical_exam_phrases",
                               "past_medical_history_phrases", "diagnosis_phrases",       "treatment_principle_phrases",
                               "prescription_phrases",         "remark_phrases",          "address_phrases"};

class PhraseSettingsTest : public ::testing::Test {
protected:
    // Builds the window on demand and not in the constructor, so that a test can first store rows
    // or drop a table.
    PhraseSettingsWindow& open() {
        window = std::make_unique<PhraseSettingsWindow>(program());
        return *window;
    }
    QTableView* list() { return find<QTableView>(*window, u"列表框_短语"); }
    void click(const char16_t* button) { QTest::mouseClick(find<QPushButton>(*window, button), Qt::LeftButton); }
    // Reads a table in insertion order as text. A phrase under location 1 comes back as "1:颈部僵硬",
    // so one comparison covers both columns; an address comes back alone.
    QStringList rowsOf(const QString& table) {
        return column(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                          .arg(table == QLatin1String("address_phrases") ? QStringLiteral("address")
                                                                         : QStringLiteral("location || ':' || phrase"),
                               table));
    }
    // Puts one row in each of the nine tables, so that a table found empty later must have been
    // emptied by the window.
    void storeInEveryTable() {
        for (const QString& table : phraseTables) {
            if (table == QLatin1String("address_phrases")) {
                storeAddress(QStringLiteral("地址"));
            } else {
                storePhrase(table, 2, QStringLiteral("短语"));
            }
        }
    }

    TestProgram run;
    // Declared after `run`, so it is destroyed before it.
    std::unique_ptr<PhraseSettingsWindow> window;
};

// The columns keep their widths once shown; the phrase column does not stretch into the room after it.
TEST_F(PhraseSettingsTest, TheColumnsKeepTheirWidths) {
    open().show();
    // Column widths and the viewport are only settled once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->resize(1700, window->height());
    QApplication::processEvents();
    // The three columns take 1324 pixels. Unless the viewport is wider than that, there is no
    // spare room to stretch into and the width checks below would prove nothing.
    ASSERT_GT(list()->viewport()->width(), 100 + 200 + 1024);
    EXPECT_EQ(list()->columnWidth(0), 100);
    EXPECT_EQ(list()->columnWidth(1), 200);
    EXPECT_EQ(list()->columnWidth(2), 1024);
}

// Index 1 of the body part box is stored as location 1 and shown by name in column 1. No category
// is chosen, so the phrase lands in chief_complaint_phrases, the one the window opens on.
TEST_F(PhraseSettingsTest, APhraseAddedUnderNeckAndShouldersIsOfferedThere) {
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("快捷短语设置"));
    find<QComboBox>(*window, u"组合框_部位")->setCurrentIndex(1);
    find<QTextEdit>(*window, u"编辑框_短语")->setPlainText(QStringLiteral("颈部僵硬"));
    click(u"按钮_添加");

    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("添加成功！")});
    EXPECT_EQ(run.messages.value(0).title, QStringLiteral("恭喜"));
    EXPECT_EQ(rowsOf(QStringLiteral("chief_complaint_phrases")), QStringList{QStringLiteral("1:颈部僵硬")});
    EXPECT_EQ(listTexts(*list(), 1), QStringList{QStringLiteral("颈肩部")});
    EXPECT_TRUE(find<QTextEdit>(*window, u"编辑框_短语")->toPlainText().isEmpty());

    // A picker built afterwards on the same database must offer the phrase under the same index,
    // which ties the numbering of the two windows together.
    PhrasePickerWindow picker(program(), 1);
    auto* tree = find<QTreeWidget>(picker, u"树型框_部位");
    tree->setCurrentItem(tree->topLevelItem(1));
    EXPECT_EQ(listTexts(*find<QListView>(picker, u"列表框_短语")), QStringList{QStringLiteral("颈部僵硬")});
}

TEST_F(PhraseSettingsTest, AnAddressIsStoredAloneWhileTheBodyPartIsDisabled) {
    open();
    find<QComboBox>(*window, u"组合框_短语分类")->setCurrentIndex(8);
    EXPECT_FALSE(find<QComboBox>(*window, u"组合框_部位")->isEnabled());
    // Only the body part column is hidden; the address still stands in column 2, like any phrase.
    EXPECT_TRUE(list()->isColumnHidden(1));
    find<QTextEdit>(*window, u"编辑框_短语")->setPlainText(QStringLiteral("北京市"));
    click(u"按钮_添加");
    EXPECT_EQ(rowsOf(QStringLiteral("address_phrases")), QStringList{QStringLiteral("北京市")});
    EXPECT_EQ(listTexts(*list(), 2), QStringList{QStringLiteral("北京市")});

    // Second half: with the edit box empty, adding only reports, and the table keeps its single
    // row.
    run.messages.clear();
    find<QTextEdit>(*window, u"编辑框_短语")->clear();
    click(u"按钮_添加");
    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("您还没有输入短语内容，请输入短语内容后在进行添加。")});
    EXPECT_EQ(rowsOf(QStringLiteral("address_phrases")).size(), 1);
}

// Row 2 counts from zero, so the phrase "3" goes. Column 0 is a running number and closes up to 1
// to 4, while column 2 keeps the stored texts 1, 2, 4, 5. No answer is queued for the question
// here, and the deletion goes ahead.
TEST_F(PhraseSettingsTest, DeletingTheThirdOfFiveRenumbersTheRest) {
    for (int i = 1; i <= 5; ++i) storePhrase(QStringLiteral("chief_complaint_phrases"), 0, QString::number(i));
    open();
    list()->selectRow(2);
    click(u"按钮_删除");
    EXPECT_EQ(run.messageTexts(), QStringList({"您确定要删除本条数据吗？", "删除成功！"}));
    EXPECT_EQ(run.messages.value(0).buttons, MessageButtons::OkCancel);
    EXPECT_TRUE(run.messages.value(0).destroysData);
    EXPECT_EQ(rowsOf(QStringLiteral("chief_complaint_phrases")), QStringList({"0:1", "0:2", "0:4", "0:5"}));
    EXPECT_EQ(listTexts(*list(), 0), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(listTexts(*list(), 2), QStringList({"1", "2", "4", "5"}));

    // Cancel at the question deletes nothing.
    run.messages.clear();
    // Queued before the click, because the question is asked and answered while the click is
    // handled.
    run.answer({MessageAnswer::Cancel});
    list()->selectRow(0);
    click(u"按钮_删除");
    EXPECT_EQ(run.messageTexts(), QStringList{"您确定要删除本条数据吗？"});
    EXPECT_EQ(rowsOf(QStringLiteral("chief_complaint_phrases")).size(), 4);
}

// Two different refusals: an empty table is reported as such, while a table with rows but no
// selection asks for a selection.
TEST_F(PhraseSettingsTest, DeletingWithoutARowOrInAnEmptyTableOnlyReports) {
    open();
    click(u"按钮_删除");
    EXPECT_EQ(run.messageTexts(), QStringList{"该数据库为空，无法删除。"});
    EXPECT_EQ(run.messages.value(0).title, QStringLiteral("错误"));

    run.messages.clear();
    storePhrase(QStringLiteral("diagnosis_phrases"), 0, QStringLiteral("颈椎病"));
    // Changing the category makes the window read the row that was stored behind its back.
    find<QComboBox>(*window, u"组合框_短语分类")->setCurrentIndex(4);
    click(u"按钮_删除");
    EXPECT_EQ(run.messageTexts(), QStringList{"请选中您要删除的短语。"});
    EXPECT_EQ(rowsOf(QStringLiteral("diagnosis_phrases")).size(), 1);
}

TEST_F(PhraseSettingsTest, ClearingEmptiesAllNineTablesOnlyAfterBothQuestions) {
    const QString first = QStringLiteral("确定要清空当前全部短语吗？");
    const QString second = QStringLiteral("再次确认，您真的要清空当前全部的快捷短语吗？");
    // One run of the clear button: the answers given in turn, the messages expected, and whether
    // the tables end up empty.
    struct Case {
        std::initializer_list<MessageAnswer> answers;
        QStringList messages;
        bool emptied;
    };
    const Case cases[] = {
        {{MessageAnswer::Cancel}, {first}, false},
        {{MessageAnswer::Ok, MessageAnswer::Cancel}, {first, second}, false},
        {{MessageAnswer::Ok, MessageAnswer::Ok}, {first, second, QStringLiteral("全部短语数据已清空！")}, true},
    };
    open();
    find<QComboBox>(*window, u"组合框_短语分类")->setCurrentIndex(4);
    for (const Case& c : cases) {
        // A refused clear leaves its rows behind, so each case starts from empty tables and then
        // stores exactly one row in each.
        for (const QString& table : phraseTables) runSql(program().database, "DELETE FROM " + table);
        storeInEveryTable();
        run.messages.clear();
        run.answer(c.answers);
        click(u"按钮_清空");
        EXPECT_EQ(run.messageTexts(), c.messages);
        for (const QString& table : phraseTables) EXPECT_EQ(rowsOf(table).isEmpty(), c.emptied) << qPrintable(table);
    }
    // Holds the messages of the last case only, the one with both questions accepted: 0 and 1 are
    // the questions, 2 is the report.
    EXPECT_EQ(run.messages.value(0).title, QStringLiteral("警告"));
    EXPECT_TRUE(run.messages.value(0).destroysData && run.messages.value(1).destroysData);
    // The open list must follow the tables and not keep showing deleted rows.
    EXPECT_EQ(list()->model()->rowCount(), 0);
}

// Messages 0 and 1 are the two questions, so the failure is number 2. The order of clearing shows
// in the rows: chief complaints, before the missing table, are already gone and stay gone, while
// physical exam phrases, after it, are untouched.
TEST_F(PhraseSettingsTest, ATableThatCannotBeEmptiedStopsTheClear) {
    storeInEveryTable();
    ASSERT_TRUE(runSql(program().database, QStringLiteral("DROP TABLE present_illness_phrases")));
    open();
    click(u"按钮_清空");
    EXPECT_EQ(run.messageTexts().value(2), QStringLiteral("清空 现病史 表失败！"));
    EXPECT_EQ(run.messages.value(2).title, QStringLiteral("错误"));
    EXPECT_TRUE(rowsOf(QStringLiteral("chief_complaint_phrases")).isEmpty());
    EXPECT_EQ(rowsOf(QStringLiteral("physical_exam_phrases")).size(), 1);
}

TEST(PhraseMenu, TheMenuItemOpensTheWindowOnTheChiefComplaints) {
    TestProgram run;
    MainWindow mainWindow(program());
    // The cursor's table is checked inside the hook, while the settings window is open. The window
    // is never shown or accepted; its result is simply handed back.
    run.onModal = [](QDialog& window) {
        EXPECT_EQ(program().cursor.tableName(), QStringLiteral("chief_complaint_phrases"));
        return window.result();
    };
    mainWindow.findChild<QAction*>(QStringLiteral("选项_快捷短语管理"))->trigger();
    EXPECT_EQ(run.modalWindowsOpened, QStringList{QStringLiteral("PhraseSettingsWindow")});
}

}  // namespace
}  // namespace qarn::test
