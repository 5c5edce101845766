/*
 * Drives a doctor management window through its child widgets and compares the list, the messages,
 * the focus and the doctors table with what is expected. A fixture test puts the rows it needs
 * straight into the table, calls open(), and then finds controls by their object names. A
 * TestProgram has to be alive before qarn::program() is used; it records messages and modal
 * windows and hands out the answers queued with answer(). The last tests do without the fixture
 * and come in from outside, through the startup check and the main window's menu.
 */
#include "app/MainWindow.h"
#include "app/ProgramValues.h"
#include "doctors/DoctorOpeners.h"
#include "doctors/DoctorWindow.h"
#include "records/DoctorStore.h"
#include "support/Seams.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace qarn::test {
namespace {

// Writes a row without the window, with a fixed telephone number, identity number and speciality
// that later expectations rely on. An ASSERT in a helper ends the helper and not the calling test,
// which would go on without the row.
void storeDoctor(const QString& name, int gender, const QString& employeeId) {
    Statement insert(qarn::program().database.connection(),
                     QStringLiteral("INSERT INTO doctors VALUES (?, ?, '13900000000', ?, '110', '推拿')"));
    ASSERT_TRUE(insert.bindAll({name, gender, employeeId}));
    ASSERT_TRUE(insert.run());
}

// Types text key by key, as a user (or an input method) would.
void type(QWidget* box, const QString& text) {
    // One UTF-16 unit goes out per key event, so the text has to stay within the BMP; a surrogate
    // pair would arrive as two separate keys.
    for (QChar character : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(character), Qt::NoModifier);
}

int storedDoctors() {
    Statement count(qarn::program().database.connection(), QStringLiteral("SELECT count(*) FROM doctors"));
    // -1 marks a query that gave no row, so a failed read cannot pass for an empty table.
    return count.step() ? count.intValue(0) : -1;
}

// The window pointer is empty until open() runs, and the control helpers go through it, so a test
// has to call open() before it touches a control.
class DoctorWindowTest : public ::testing::Test {
protected:
    // The window is made on demand so each test first stores the doctors it needs.
    DoctorWindow& open() {
        window = std::make_unique<DoctorWindow>(qarn::program());
        return *window;
    }
    template <typename T>
    T* control(const char* name) const {
        // findChild compares both the type and the object name and gives null when either differs,
        // so the names used here must match the window's exactly.
        return window->findChild<T*>(QString::fromUtf8(name));
    }
    QLineEdit* box(const char* name) const { return control<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    QTableWidget* list() const { return control<QTableWidget>("列表框_医师信息"); }
    QStringList listColumn(int column) const {
        QStringList texts;
        // Each cell has to hold an item, since item() gives null for a cell that was not set.
        for (int row = 0; row < list()->rowCount(); ++row) texts.append(list()->item(row, column)->text());
        return texts;
    }
    // Sets the three required inputs and leaves gender, identity number and speciality as they
    // are. setText puts a text in at once, without the key events that type() sends.
    void fill(const QString& name, const QString& phone, const QString& employeeId) {
        box("编辑框_姓名")->setText(name);
        box("编辑框_手机号")->setText(phone);
        box("编辑框_工号")->setText(employeeId);
    }

    // Inside the tests this member hides the function of the same name, which is why they write
    // qarn::program(). It is declared before the window so that it is destroyed after it.
    TestProgram program;
    std::unique_ptr<DoctorWindow> window;
};

// The zero is a fixed prefix and not padding to a width: 9 gives "0" followed by "10", three
// characters in all.
TEST(DefaultEmployeeNumber, IsZeroFollowedByTheNextNumber) {
    EXPECT_EQ(defaultEmployeeNumber(0), QStringLiteral("01"));
    EXPECT_EQ(defaultEmployeeNumber(1), QStringLiteral("02"));
    EXPECT_EQ(defaultEmployeeNumber(9), QStringLiteral("010"));
}

TEST_F(DoctorWindowTest, ListsTheStoredDoctorsWithTheNextEmployeeNumber) {
    storeDoctor(QStringLiteral("甲"), 0, QStringLiteral("01"));
    storeDoctor(QStringLiteral("乙"), 1, QStringLiteral("02"));
    // Gender 7 is neither 0 nor 1 and is listed as 男, so of the three rows just the one with 1
    // reads 女.
    storeDoctor(QStringLiteral("丙"), 7, QStringLiteral("03"));
    open();
    EXPECT_EQ(window->objectName(), QStringLiteral("DoctorWindow"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("医师管理"));
    // Three rows are stored, so the suggestion is the number for a fourth: "0" and "4".
    EXPECT_EQ(box("编辑框_工号")->text(), QStringLiteral("04"));
    EXPECT_EQ(listColumn(0), QStringList({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    EXPECT_EQ(listColumn(1), QStringList({QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("男")}));
    EXPECT_EQ(listColumn(5).first(), QStringLiteral("推拿"));
}

TEST_F(DoctorWindowTest, AddingStoresTheDoctorAndResetsTheInputs) {
    open();
    EXPECT_EQ(box("编辑框_工号")->text(), QStringLiteral("01"));
    fill(QStringLiteral("张医师"), QStringLiteral("13900000001"), QStringLiteral("01"));
    // The index of the combo box is what goes into the gender column: index 1 is stored as 1 and
    // listed as 女.
    control<QComboBox>("组合框_性别")->setCurrentIndex(1);
    box("编辑框_身份证号")->setText(QStringLiteral("110101"));
    control<QPlainTextEdit>("编辑框_特长")->setPlainText(QStringLiteral("针灸\n推拿"));
    button("按钮_添加医师")->click();

    EXPECT_EQ(program.messageTexts(), QStringList{QStringLiteral("医师添加成功！")});
    EXPECT_EQ(program.messages[0].title, QStringLiteral("恭喜"));
    // The columns are read by position: name, gender, telephone, employee number, identity number,
    // speciality. The line break in the speciality has to come back unchanged.
    Statement row(qarn::program().database.connection(), QStringLiteral("SELECT * FROM doctors"));
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.text(0), QStringLiteral("张医师"));
    EXPECT_EQ(row.intValue(1), 1);
    EXPECT_EQ(row.text(2), QStringLiteral("13900000001"));
    EXPECT_EQ(row.text(3), QStringLiteral("01"));
    EXPECT_EQ(row.text(4), QStringLiteral("110101"));
    EXPECT_EQ(row.text(5), QStringLiteral("针灸\n推拿"));

    EXPECT_TRUE(box("编辑框_姓名")->text().isEmpty());
    EXPECT_TRUE(box("编辑框_手机号")->text().isEmpty());
    EXPECT_TRUE(box("编辑框_身份证号")->text().isEmpty());
    EXPECT_TRUE(control<QPlainTextEdit>("编辑框_特长")->toPlainText().isEmpty());
    // The suggestion is worked out again after the save: with one doctor stored, 01 becomes 02.
    EXPECT_EQ(box("编辑框_工号")->text(), QStringLiteral("02"));
    EXPECT_EQ(control<QComboBox>("组合框_性别")->currentIndex(), 0);
    EXPECT_EQ(window->focusWidget(), box("编辑框_姓名"));
    EXPECT_EQ(listColumn(1), QStringList{QStringLiteral("女")});
}

TEST_F(DoctorWindowTest, NameTelephoneAndEmployeeNumberAreRequired) {
    open();
    // One required value is missing in each of the first three cases and all of them in the last.
    // The other inputs are optional.
    const char* cases[][3] = {{"", "139", "01"}, {"张", "", "01"}, {"张", "139", ""}, {"", "", ""}};
    for (const auto& c : cases) {
        program.messages.clear();
        fill(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), QString::fromUtf8(c[2]));
        // The focus starts on the telephone box, so finding it on the name box afterwards proves
        // that the refusal moved it, whichever value was missing.
        box("编辑框_手机号")->setFocus();
        button("按钮_添加医师")->click();
        ASSERT_EQ(program.messages.size(), 1);
        EXPECT_EQ(program.messages[0].text, QStringLiteral("医师姓名、手机号、工号不可为空。"));
        EXPECT_EQ(program.messages[0].title, QStringLiteral("错误"));
        EXPECT_EQ(program.messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(window->focusWidget(), box("编辑框_姓名"));
    }
    EXPECT_EQ(storedDoctors(), 0);
}

TEST_F(DoctorWindowTest, EmployeeNumbersMustDifferExactly) {
    storeDoctor(QStringLiteral("甲"), 0, QStringLiteral("A01"));
    storeDoctor(QStringLiteral("乙"), 0, QStringLiteral("B02"));
    open();
    // Numbers are compared character by character, so a lower-case letter or a trailing space
    // makes a new one. B02 belongs to the second row and shows that the check looks beyond the
    // first.
    const std::pair<const char*, bool> cases[] = {{"A01", false}, {"B02", false}, {"a01", true}, {"A01 ", true}};
    for (const auto& [employeeId, accepted] : cases) {
        program.messages.clear();
        fill(QStringLiteral("丙"), QStringLiteral("139"), QString::fromUtf8(employeeId));
        button("按钮_添加医师")->click();
        ASSERT_EQ(program.messages.size(), 1) << employeeId;
        if (accepted) {
            EXPECT_EQ(program.messages[0].text, QStringLiteral("医师添加成功！"));
        } else {
            EXPECT_EQ(program.messages[0].text, QStringLiteral("您输入的工号已经存在，请重新输入。"));
            EXPECT_EQ(window->focusWidget(), box("编辑框_工号"));
        }
    }
    // Two rows from the start plus the two accepted numbers, a01 and the one with the trailing
    // space.
    EXPECT_EQ(storedDoctors(), 4);
}

TEST_F(DoctorWindowTest, DeleteRemovesTheSelectedDoctor) {
    storeDoctor(QStringLiteral("甲"), 0, QStringLiteral("01"));
    storeDoctor(QStringLiteral("乙"), 0, QStringLiteral("02"));
    open();
    // No row is selected after opening, so this click has to ask for one and move the focus to the
    // list, where it can be chosen.
    button("按钮_删除选中医师")->click();
    EXPECT_EQ(program.messageTexts(), QStringList{QStringLiteral("请选择您要删除的医师。")});
    EXPECT_EQ(window->focusWidget(), list());

    program.messages.clear();
    list()->selectRow(0);
    button("按钮_删除选中医师")->click();
    EXPECT_EQ(program.messageTexts(), QStringList{QStringLiteral("删除成功！")});
    EXPECT_EQ(program.messages[0].title, QStringLiteral("恭喜"));
    // List and table are both checked, since either could change without the other.
    EXPECT_EQ(listColumn(0), QStringList{QStringLiteral("乙")});
    EXPECT_EQ(storedDoctors(), 1);
}

TEST_F(DoctorWindowTest, CopyPutsTheSelectedRowOnTheClipboard) {
    storeDoctor(QStringLiteral("甲"), 1, QStringLiteral("07"));
    open();
    // The clipboard belongs to the whole application and may hold text from another test. A known
    // text shows that a refused copy leaves it alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    button("按钮_复制医师信息")->click();
    EXPECT_EQ(program.messageTexts(), QStringList{QStringLiteral("请在列表中选择您要复制的医师。")});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    list()->selectRow(0);
    button("按钮_复制医师信息")->click();
    // The six lines are joined by CR LF, with none after the last. The gender is copied as the
    // word in the list, so the stored 1 becomes 女.
    EXPECT_EQ(
        QGuiApplication::clipboard()->text(),
        QStringLiteral("医师姓名：甲\r\n性别：女\r\n手机号：13900000000\r\n工号：07\r\n身份证号：110\r\n特长：推拿"));
}

TEST_F(DoctorWindowTest, EnterClicksAddCopyAndCloseButNotDelete) {
    storeDoctor(QStringLiteral("甲"), 0, QStringLiteral("01"));
    open();
    // With a row selected, an Enter that did click the delete button would have something to
    // remove.
    list()->selectRow(0);
    QTest::keyClick(button("按钮_删除选中医师"), Qt::Key_Return);
    EXPECT_EQ(storedDoctors(), 1);
    // Enter with Shift must not click. Plain Enter then does, which shows in the complaint about
    // the empty inputs.
    QTest::keyClick(button("按钮_添加医师"), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(program.messages.isEmpty());
    QTest::keyClick(button("按钮_添加医师"), Qt::Key_Return);
    EXPECT_EQ(program.messageTexts(), QStringList{QStringLiteral("医师姓名、手机号、工号不可为空。")});
    // A window that was not shown is invisible anyway, so it is shown first to give the check
    // after the key press a meaning.
    window->show();
    QTest::keyClick(button("按钮_关闭"), Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DoctorWindowTest, InputsAreCutToTheirGbkByteLimits) {
    open();
    // A digit takes one byte and the limit is 15, so the last four of the 19 digits are dropped.
    type(box("编辑框_手机号"), QStringLiteral("1234567890123456789"));
    EXPECT_EQ(box("编辑框_手机号")->text(), QStringLiteral("123456789012345"));
    // 张 takes two bytes in GBK: ten of them fill the 20 bytes and the other two are dropped.
    type(box("编辑框_姓名"), QString(QStringLiteral("张")).repeated(12));
    EXPECT_EQ(box("编辑框_姓名")->text(), QString(QStringLiteral("张")).repeated(10));
    // The box opens with a suggested number, which would use up part of the limit.
    box("编辑框_工号")->clear();
    // The letter takes one byte and nine characters take 18, 19 in all. A tenth would make 21 and
    // is dropped whole, not cut in half.
    type(box("编辑框_工号"), QStringLiteral("A") + QString(QStringLiteral("工")).repeated(10));
    EXPECT_EQ(box("编辑框_工号")->text(), QStringLiteral("A") + QString(QStringLiteral("工")).repeated(9));
    box("编辑框_工号")->setCursorPosition(1);  // typed in the middle: the new text is cut, not the end
    // B fills the twentieth byte, after which C no longer fits.
    type(box("编辑框_工号"), QStringLiteral("BC"));
    EXPECT_EQ(box("编辑框_工号")->text(), QStringLiteral("AB") + QString(QStringLiteral("工")).repeated(9));
}

TEST_F(DoctorWindowTest, ClosingWithoutDoctorsAsksAndNoEndsTheProgram) {
    open().show();
    // Yes means going on with adding: the close is refused and the focus goes to the name box.
    program.answer({MessageAnswer::Yes});
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->focusWidget(), box("编辑框_姓名"));
    ASSERT_EQ(program.messages.size(), 1);
    EXPECT_EQ(program.messages[0].text,
              QStringLiteral("系统检查到您上未添加医师，您必须添加1位医师以上才可正常使用本系统。是否继续添加？"));
    EXPECT_EQ(program.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(program.messages[0].buttons, MessageButtons::YesNo);
    // The end code is optional and stays empty while the program runs on. A code of 0 would count
    // as set here, since the check asks whether there is a value.
    EXPECT_FALSE(program.programEndCode);

    program.answer({MessageAnswer::No});
    window->close();
    EXPECT_EQ(program.programEndCode, 0);
}

TEST_F(DoctorWindowTest, DeletingTheOnlyDoctorThenClosingAsks) {
    storeDoctor(QStringLiteral("甲"), 0, QStringLiteral("01"));
    open().show();
    window->close();  // a doctor is stored: closes without a question
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(program.messages.isEmpty());

    // The same window is used again, so the question has to depend on the rows stored at the time
    // of closing and not on those found at opening.
    window->show();
    list()->selectRow(0);
    button("按钮_删除选中医师")->click();
    program.answer({MessageAnswer::No});
    window->close();
    // The two messages are the one after the deletion and the question at closing.
    EXPECT_EQ(program.messages.size(), 2);
    EXPECT_EQ(program.programEndCode, 0);
}

TEST_F(DoctorWindowTest, TheCloseButtonNeedsNoDoctor) {
    open().show();
    // With the table empty, close() asks a question, while this button closes the window without
    // one.
    button("按钮_关闭")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(program.messages.isEmpty());
}

TEST(DoctorCheckAtStartup, WithoutDoctorsTellsOnceAndOpensTheWindow) {
    TestProgram program;
    checkDoctorsAtStartup(qarn::program());
    // The text is the question asked at closing without its last sentence, as there is nothing to
    // answer here.
    EXPECT_EQ(program.messageTexts(),
              QStringList{QStringLiteral("系统检查到您上未添加医师，您必须添加1位医师以上才可正常使用本系统。")});
    EXPECT_EQ(program.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(program.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(program.modalWindowsOpened, QStringList{QStringLiteral("DoctorWindow")});
}

TEST(DoctorCheckAtStartup, WithDoctorsShowsNothing) {
    TestProgram program;
    storeDoctor(QStringLiteral("甲"), 0, QStringLiteral("01"));
    // One stored row is enough to keep the check quiet, and it has to be there before the check
    // runs.
    checkDoctorsAtStartup(qarn::program());
    EXPECT_TRUE(program.messages.isEmpty());
    EXPECT_TRUE(program.modalWindowsOpened.isEmpty());
}

TEST(DoctorMenu, TheMenuItemOpensTheWindow) {
    TestProgram program;
    MainWindow mainWindow(qarn::program());
    // Called while the modal window exists, which is the moment to see that the program's cursor
    // stands on the doctors table. The dialog's own result is handed back unchanged.
    program.onModal = [](QDialog& window) {
        EXPECT_EQ(qarn::program().cursor.tableName(), QStringLiteral("doctors"));
        return static_cast<int>(window.result());
    };
    mainWindow.findChild<QAction*>(QStringLiteral("选项_医师管理"))->trigger();
    EXPECT_EQ(program.modalWindowsOpened, QStringList{QStringLiteral("DoctorWindow")});
}

}  // namespace
}  // namespace qarn::test
