/*
 * Checks how the phrase and template windows behave when the server is cut off, either after a
 * list was read or before the window opens. Each window is described by a ListWindow entry, so the
 * same loop can open it, read its rows and compare them whatever widgets it uses. A round connects
 * a new store, opens a window, cuts the server off and triggers one more read. The test program
 * collects the messages and the modal windows, which show whether the user was told once and
 * nothing else was opened.
 */
#include "app/ProgramValues.h"
#include "phrases/PhrasePickerWindow.h"
#include "phrases/PhraseSettingsWindow.h"
#include "records/PhraseStore.h"
#include "records/TemplateStore.h"
#include "server/PgRecordStore.h"
#include "support/Seams.h"
#include "support/ServerDatabase.h"
#include "templates/TemplatePickerWindow.h"
#include "templates/TemplateWindow.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace qarn {
namespace {

// The one message expected from all of these windows. Comparing it as a whole list also rules out
// a second message.
const QString unreachableText =
    QStringLiteral("与服务器的连接中断，没有读到最新数据。程序会自动重新连接，请稍后再试。");

// One window that lists phrases or templates: how it opens, its list and the column that names a
// row.
struct ListWindow {
    // Named in failure messages and traces, to tell which window of a loop failed.
    const char* name;
    // Runs when a test calls it, not when the constant is made: program() is then the running
    // test's, with the store connected at that moment.
    std::function<std::unique_ptr<QWidget>()> open;
    const char16_t* list;
    // Counted in the list's model. The same list name can need another column: the settings window
    // has the phrase in column 2, the pickers in column 0.
    int column;
};

const ListWindow phraseSettings{"快捷短语设置", [] { return std::make_unique<PhraseSettingsWindow>(program()); },
                                u"列表框_短语", 2};
// Opens on body part 1, the one SetUp stores two phrases for.
const ListWindow bodyPartPicker{"快捷短语", [] { return std::make_unique<PhrasePickerWindow>(program(), 1); },
                                u"列表框_短语", 0};
const ListWindow addressPicker{"快捷短语（地址）",
                               [] { return std::make_unique<PhrasePickerWindow>(program(), addressPhraseCategory); },
                               u"列表框_短语", 0};
const ListWindow templateWindow{"病例模板管理", [] { return std::make_unique<TemplateWindow>(program()); },
                                u"列表框_模板信息", 1};
const ListWindow templatePicker{"选择病例模板", [] { return std::make_unique<TemplatePickerWindow>(program()); },
                                u"列表框_病例插入", 1};

// Searches for the common base class, so tables and other item views are found alike by their
// object name.
QAbstractItemView& listOf(QWidget& window, const ListWindow& kind) {
    auto* list = window.findChild<QAbstractItemView*>(QString::fromUtf16(kind.list));
    EXPECT_TRUE(list) << kind.name;
    return *list;
}

// Reads the model and not the painted view, so rows scrolled out of sight count too.
QStringList shownRows(QWidget& window, const ListWindow& kind) {
    QAbstractItemView& list = listOf(window, kind);
    QStringList texts;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        texts.append(list.model()->index(row, kind.column).data().toString());
    return texts;
}

void click(QWidget& window, const char16_t* button) {
    auto* found = window.findChild<QPushButton*>(QString::fromUtf16(button));
    // ASSERT leaves only this function: a missing button is recorded as a failure and the caller
    // goes on.
    ASSERT_TRUE(found) << QString::fromUtf16(button).toStdString();
    QTest::mouseClick(found, Qt::LeftButton);
}

// This program on the tests' server, with phrases and templates stored; the server can be cut off.
class UnreachableListWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ready()) << server.error().toStdString();
        connectProgram();
        RecordStore& store = program().store();
        ASSERT_TRUE(store.createMissingTables());
        // Two phrases under the same category and body part, so a kept list is told apart from an
        // empty one and its order is checked too. Category 0 and body part 1 have no meaning to
        // the tests beyond being the place both windows show first.
        ASSERT_TRUE(store.addPhrase(1, 0, QStringLiteral("头痛")));
        ASSERT_TRUE(store.addPhrase(1, 0, QStringLiteral("头晕")));
        ASSERT_TRUE(store.addPhrase(addressPhraseCategory, -1, QStringLiteral("解放路1号")));
        for (const char* title : {"腰痛", "颈痛"}) ASSERT_TRUE(store.addTemplate({QString::fromUtf8(title), {}}));
    }

    // A store of its own, so that it does not wait out the pause between attempts to reconnect.
    void connectProgram() { program().useStore(std::make_unique<PgRecordStore>(server.connect(), &program().events)); }

    // As an ASSERT in a helper returns only from the helper, a failed switch is recorded but does
    // not stop the test at the call.
    void cutOff(bool cut) { ASSERT_TRUE(server.setCutOff(cut)) << server.error().toStdString(); }

    test::TestProgram run;
    test::ServerDatabase server;
};

// A window that read its list once is told when it cannot read it again: it says so once, keeps
// the rows it showed (or empties them when they were of another category or body part), opens
// nothing, and never reports an empty list or a missing template instead.
TEST_F(UnreachableListWindowTest, ARereadThatFindsNoServerIsToldAndKeepsTheList) {
    const struct {
        const char* action;
        // A reference to one of the constants above, which outlive the table.
        const ListWindow& window;
        std::function<void(QWidget&)> readAgain;
        // The rows expected after the failed read: the old ones where the same list was read
        // again, none where another category or body part was asked for.
        QStringList shownAfter;
    } cases[] = {
        {"changed elsewhere",
         phraseSettings,
         [](QWidget&) { Q_EMIT program().events.phrasesChanged(); },
         {"头痛", "头晕"}},
        {"other category",
         phraseSettings,
         [](QWidget& window) { window.findChild<QComboBox*>(QStringLiteral("组合框_短语分类"))->setCurrentIndex(1); },
         {}},
        {"other body part",
         bodyPartPicker,
         [](QWidget& window) {
             // Another item than the one the picker opened with, so the rows on show no longer
             // belong to the selection and have to go.
             auto* parts = window.findChild<QTreeWidget*>(QStringLiteral("树型框_部位"));
             parts->setCurrentItem(parts->topLevelItem(1));
         },
         {}},
        {"changed elsewhere",
         templateWindow,
         [](QWidget&) { Q_EMIT program().events.templatesChanged(); },
         {"腰痛", "颈痛"}},
        {"edit",
         templateWindow,
         [](QWidget& window) {
             // The row is selected first, so the edit has a template to fetch; the list must keep
             // both titles although that fetch fails.
             static_cast<QTableView&>(listOf(window, templateWindow)).selectRow(0);
             click(window, u"按钮_编辑模板");
         },
         {"腰痛", "颈痛"}},
        {"load more", templatePicker, [](QWidget& window) { click(window, u"按钮_加载更多"); }, {"腰痛", "颈痛"}},
        {"search",
         templatePicker,
         [](QWidget& window) {
             // A new search text, so the titles still shown are those of the read before the cut.
             window.findChild<QLineEdit*>(QStringLiteral("编辑框_搜索"))->setText(QStringLiteral("2"));
             click(window, u"按钮_搜索");
         },
         {"腰痛", "颈痛"}},
        {"choose",
         templatePicker,
         [](QWidget& window) { QTest::keyClick(&listOf(window, templatePicker), Qt::Key_Return); },
         {"腰痛", "颈痛"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window.name) + ", " + c.action);
        // From the second round on the server is still cut off by the round before, so it has to
        // be reachable again before a new connection is made.
        cutOff(false);
        connectProgram();
        // Lives for one round: the window is gone before the next round replaces the store it was
        // opened on.
        const std::unique_ptr<QWidget> window = c.window.open();
        // Without rows to begin with, a kept list and an emptied one would look the same.
        ASSERT_FALSE(shownRows(*window, c.window).isEmpty());
        // Whatever opening the window left is dropped, so the checks below see the failed read
        // alone.
        run.messages.clear();
        run.modalWindowsOpened.clear();

        cutOff(true);
        c.readAgain(*window);
        EXPECT_EQ(run.messageTexts(), QStringList{unreachableText}) << run.messageTexts().join(u'|').toStdString();
        EXPECT_EQ(shownRows(*window, c.window), c.shownAfter) << shownRows(*window, c.window).join(u'|').toStdString();
        // No editor may open on a template that could not be read.
        EXPECT_TRUE(run.modalWindowsOpened.isEmpty());
        // Matters most for "choose": Return on a row must not close the picker as accepted when
        // the template behind it could not be fetched.
        EXPECT_EQ(qobject_cast<QDialog*>(window.get())->result(), QDialog::Rejected);
    }
}

// Opened while the server cannot be reached: the list stays empty and the user is told once.
TEST_F(UnreachableListWindowTest, OpeningWithoutTheServerIsToldOnce) {
    // Cut off after SetUp stored the records, so an empty list comes from the failed read and not
    // from an empty database.
    cutOff(true);
    for (const ListWindow* kind :
         {&phraseSettings, &bodyPartPicker, &addressPicker, &templateWindow, &templatePicker}) {
        SCOPED_TRACE(kind->name);
        // Emptied for each window, so "once" is counted per window: all five use the same store,
        // and each must tell the user itself.
        run.messages.clear();
        const std::unique_ptr<QWidget> window = kind->open();
        EXPECT_EQ(run.messageTexts(), QStringList{unreachableText}) << run.messageTexts().join(u'|').toStdString();
        EXPECT_TRUE(shownRows(*window, *kind).isEmpty());
    }
}

}  // namespace
}  // namespace qarn
