/*
 * Drives the case query window through its child controls, found by object name, against rows
 * seeded into a test program's database. Visits are stored before the window is built; a period is
 * then chosen, the query button clicked, and the result read back from the window's model as
 * display text. A row selected in that result feeds the delete, edit, view and print tests. The
 * fixture's testProgram provides the clock and the answers to questions, and records the messages,
 * sounds and modal windows that the tests compare. The last test reaches the window from the main
 * window instead.
 */
#include "app/MainMenus.h"
#include "app/MainWindow.h"
#include "cases/CaseQueryModel.h"
#include "cases/CaseQueryWindow.h"

#include "CaseViewFixtures.h"
#include "datastore/SettingsKeys.h"
#include "support/Seams.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

namespace qarn::test {
namespace {

// The default id in addVisit, so such a visit belongs to the sample patient once addPatient has
// stored it. Tests that skip addPatient have cases without a patient row.
const QString patientId = samplePatient().medicalRecordId;
const QString secondId = QStringLiteral("2023-1-1-8-0-0999");

// The values double as item indexes of the period list, because choosePeriod hands them to
// setCurrentIndex: Today is 0 and Custom is 5. A new or moved item in the list needs the same
// change here.
enum Period { Today, Yesterday, DayBefore, ThisMonth, LastMonth, Custom };

// GoogleTest builds a new fixture object for each test, so seeding is left to the test bodies and
// the message and sound counts refer to one test's testProgram.
class CaseQueryWindowTest : public ::testing::Test {
protected:
    // Stores the visit date as raw text, without parsing it, which lets a test seed other
    // spellings such as "2024/3/1 18:30". Fields not named here keep the sample visit's values.
    // Calls number the records: the first visit added is record 1.
    void addVisit(const QString& visitDate, const QString& medicalRecordId = patientId,
                  const QString& diagnosis = QStringLiteral("腰肌劳损")) {
        CaseRecord row = sampleVisit();
        row.visitDate = visitDate;
        row.medicalRecordId = medicalRecordId;
        // Slot 4 holds the diagnosis; RowsShowTheCaseAndItsPatientOrBlanks finds this text in the
        // diagnosis column.
        row.texts[4] = diagnosis;
        addCase(row);
    }

    // QComboBox emits activated for a user's choice, not for setCurrentIndex, so the signal is
    // sent by hand to imitate a click on the item. It goes out even if the index was already
    // current.
    static void choosePeriod(CaseQueryWindow& window, int period) {
        auto& list = control<QComboBox>(window, u"组合框_查询日期");
        list.setCurrentIndex(period);
        Q_EMIT list.activated(period);
    }

    // Fills the boxes without a focus change, so the check made on leaving a box does not run. It
    // may be called before query(window, Custom): choosing Custom leaves the typed range in place.
    static void setRange(CaseQueryWindow& window, const QString& start, const QString& end) {
        control<QLineEdit>(window, u"编辑框_开始日期").setText(start);
        control<QLineEdit>(window, u"编辑框_结束日期").setText(end);
    }

    // Chooses the period, runs the query and returns the listed rows' column.
    static QStringList query(CaseQueryWindow& window, int period, int column = CaseQueryModel::VisitDateColumn) {
        choosePeriod(window, period);
        control<QPushButton>(window, u"按钮_查询").click();
        return columnOf(window, column);
    }

    // Reads the current result without querying again, so a test can check a second column of the
    // same list or see a rebuild the window did by itself. An empty result gives an empty list.
    static QStringList columnOf(CaseQueryWindow& window, int column) {
        QStringList texts;
        for (int row = 0; row < window.model().rowCount(); ++row) texts.append(window.model().cell(row, column));
        return texts;
    }

    // The row is a place in the current result, not a record number, so the query has to run
    // first. With one earlier visit outside the period, row 0 is record 2.
    static void selectRow(CaseQueryWindow& window, int row) {
        auto& list = control<QTableView>(window, u"列表框_病例信息");
        list.selectRow(row);
    }

    // Outlives the windows, which are locals of the test bodies and are destroyed before the
    // fixture.
    TestProgram testProgram;
};

// The clock says 2024-03-05 09:07:03.
TEST_F(CaseQueryWindowTest, PeriodsListTheirDaysAndMonthsInRecordOrder) {
    addPatient(samplePatient());
    // Seeded out of date order on purpose: a list sorted by date would differ from the expected
    // record order 15, 5, 3, 4 March.
    addVisit(QStringLiteral("2024-03-15 09:00:00"));
    addVisit(QStringLiteral("2024-03-05 09:00:00"));
    addVisit(QStringLiteral("2024-02-10 08:30:00"));
    addVisit(QStringLiteral("2024-03-03 00:00:00"));
    addVisit(QStringLiteral("2024-03-04 10:00:00"));
    CaseQueryWindow window(program());
    // Opening the window lists nothing; rows appear once a query has run.
    EXPECT_EQ(window.model().rowCount(), 0);

    EXPECT_EQ(query(window, Today), QStringList({"2024年3月5日9时"}));
    EXPECT_EQ(query(window, Yesterday), QStringList({"2024年3月4日10时"}));
    // A visit at exactly midnight is shown as the bare date, without an hour.
    EXPECT_EQ(query(window, DayBefore), QStringList({"2024年3月3日"}));
    // The month is taken as a whole, so 15 March is listed although the clock stands at 5 March.
    EXPECT_EQ(query(window, ThisMonth),
              QStringList({"2024年3月15日9时", "2024年3月5日9时", "2024年3月3日", "2024年3月4日10时"}));
    EXPECT_EQ(query(window, LastMonth), QStringList({"2024年2月10日8时30分"}));
    // The record number is the place in the whole cases table, not in the result: the February
    // visit was the third one added.
    EXPECT_EQ(columnOf(window, CaseQueryModel::RecordNoColumn), QStringList({"3"}));
    EXPECT_TRUE(testProgram.messages.isEmpty());
}

TEST_F(CaseQueryWindowTest, RowsShowTheCaseAndItsPatientOrBlanks) {
    addPatient(samplePatient());
    addVisit(QStringLiteral("2024-03-05 09:07:00"));
    // No patient has this id, so the name and phone cells stay blank while the id itself still
    // shows, as it comes from the case.
    addVisit(QStringLiteral("2024-03-05 10:00:00"), QStringLiteral("no-such-patient"), QStringLiteral("落枕"));
    CaseQueryWindow window(program());
    query(window, Today);
    // Stops the test here on a wrong count, since the loop below reads rows 0 and 1
    // unconditionally.
    ASSERT_EQ(window.model().rowCount(), 2);
    QStringList cells;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < CaseQueryModel::ColumnCount; ++column)
            cells.append(window.model().cell(row, column));
    }
    EXPECT_EQ(cells, QStringList({"张三", "2024年3月5日9时7分", "腰肌劳损", "13800001111", patientId, "1",  //
                                  "", "2024年3月5日10时", "落枕", "", "no-such-patient", "2"}));
}

TEST_F(CaseQueryWindowTest, LastMonthInJanuaryIsDecemberOfTheYearBefore) {
    // The clock is moved before the window is built. From January the month before is 12 and the
    // year must drop by one, giving December 2023.
    testProgram.setNow(QDateTime(QDate(2024, 1, 15), QTime(8, 0)));
    // The Decembers of 2024 and 2022 would slip in if the month alone were compared, and the
    // January visit would if the current month were used.
    addVisit(QStringLiteral("2024-12-10 09:00:00"));
    addVisit(QStringLiteral("2023-12-10 09:00:00"));
    addVisit(QStringLiteral("2024-01-10 09:00:00"));
    addVisit(QStringLiteral("2022-12-10 09:00:00"));
    CaseQueryWindow window(program());
    EXPECT_EQ(query(window, LastMonth), QStringList({"2023年12月10日9时"}));
}

TEST_F(CaseQueryWindowTest, CustomRangeIncludesBothEndsAndNothingWhenBackwards) {
    // The first and last visits lie just outside 1 March, at 23:59 the day before and 00:00 the
    // day after, so they show where the range stops at both ends.
    addVisit(QStringLiteral("2024-02-29 23:59:00"));
    addVisit(QStringLiteral("2024-03-01 00:00:00"));
    // Compared as plain text this form would sort after the dashed dates, because '/' follows '-'.
    // It is listed because the query reads it as a date.
    addVisit(QStringLiteral("2024/3/1 18:30"));
    addVisit(QStringLiteral("2024-03-01 23:59:00"));
    addVisit(QStringLiteral("2024-03-02 00:00:00"));
    CaseQueryWindow window(program());
    setRange(window, QStringLiteral("2024年3月1日"), QStringLiteral("2024年3月1日"));
    EXPECT_EQ(query(window, Custom), QStringList({"2024年3月1日", "2024年3月1日18时30分", "2024年3月1日23时59分"}));

    // A start after the end is no error for the window: the result is empty and no message
    // appears.
    setRange(window, QStringLiteral("2024年3月2日"), QStringLiteral("2024年3月1日"));
    EXPECT_TRUE(query(window, Custom).isEmpty());
    EXPECT_TRUE(testProgram.messages.isEmpty());
}

TEST_F(CaseQueryWindowTest, DateBoxesFollowThePeriodAndRejectWhatIsNoDate) {
    CaseQueryWindow window(program());
    auto& start = control<QLineEdit>(window, u"编辑框_开始日期");
    auto& end = control<QLineEdit>(window, u"编辑框_结束日期");
    EXPECT_EQ(start.text(), QStringLiteral("2024年3月5日"));
    EXPECT_EQ(end.text(), QStringLiteral("2024年3月5日"));
    EXPECT_EQ(control<QLineEdit>(window, u"编辑框_打印日期").text(), QStringLiteral("2024年3月5日9时7分"));
    EXPECT_FALSE(start.isEnabled());
    // Opening the window plays one sound; the three choices below bring the count to 4, so a
    // choice plays one sound even though choosePeriod both sets the index and emits activated.
    EXPECT_EQ(testProgram.soundsPlayed.size(), 1);
    // Ends on Custom so that the start box is enabled for the typing check that follows.
    for (int period : {Custom, ThisMonth, Custom}) {
        choosePeriod(window, period);
        EXPECT_EQ(start.isEnabled(), period == Custom);
        EXPECT_EQ(end.isEnabled(), period == Custom);
    }
    EXPECT_EQ(testProgram.soundsPlayed.size(), 4);
    EXPECT_TRUE(testProgram.soundsPlayed.last().endsWith(QStringLiteral("音效/加载.wav")));

    // Text without a year does not count as a date here, so leaving the box must replace it.
    start.setText(QStringLiteral("3月1日"));
    // The window is not shown and has no real focus to lose, so the event is delivered directly.
    // sendEvent returns after it is handled, which lets the next line check the text at once.
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(&start, &focusOut);
    EXPECT_EQ(start.text(), QStringLiteral("2024年3月5日"));
    EXPECT_EQ(testProgram.messageTexts(), QStringList({"您的日期输入有误，日期编辑框已回到当日。"}));
}

TEST_F(CaseQueryWindowTest, PrintDateIsReadOnlyOnlyWhenSetToZero) {
    // A stored "0" locks the box; the other two values leave it editable.
    const std::pair<const char*, bool> table[] = {{"0", true}, {"1", false}, {"", false}};
    for (const auto& [value, readOnly] : table) {
        // Written before the window is built, and a new window is made for each value, so the box
        // reflects the setting under test.
        program().settings().write(settingkeys::printSection, settingkeys::customPrintDate, QString::fromUtf8(value));
        CaseQueryWindow window(program());
        EXPECT_EQ(control<QLineEdit>(window, u"编辑框_打印日期").isReadOnly(), readOnly) << value;
    }
}

TEST_F(CaseQueryWindowTest, DeletingRefusesAPatientsOnlyCase) {
    addPatient(samplePatient());
    // The sample patient has one case and the second id has two, but just one of those two is from
    // today. The refusal has to count a patient's cases in the whole table, not in the list.
    addVisit(QStringLiteral("2024-03-05 09:00:00"));
    addVisit(QStringLiteral("2024-03-05 10:00:00"), secondId);
    addVisit(QStringLiteral("2024-03-01 10:00:00"), secondId);
    CaseQueryWindow window(program());
    auto& remove = control<QPushButton>(window, u"按钮_删除选中病例");
    query(window, Today);
    // Nothing is selected yet, so the click asks for a row instead of deleting.
    remove.click();
    EXPECT_EQ(testProgram.messageTexts(), QStringList({"请选择您要删除的患者病例。"}));

    // Row 0 is the sample patient's 9:00 visit, that patient's single case.
    selectRow(window, 0);
    remove.click();
    EXPECT_EQ(testProgram.messages.last().text,
              QStringLiteral("该患者只有一条病例数据，无法删除。\r\n如想删除，请到患者列表中删除该患者。"));
    EXPECT_EQ(testProgram.messages.last().title, QStringLiteral("提示"));
    EXPECT_EQ(caseCount(), 3);
    EXPECT_EQ(window.model().rowCount(), 2);

    // Answering No to the question keeps the case.
    selectRow(window, 1);
    // Queued before the click, because the question is asked and answered inside it.
    testProgram.answer({MessageAnswer::No});
    remove.click();
    EXPECT_EQ(testProgram.messages.last().text, QStringLiteral("是否删除本条患者病例？"));
    EXPECT_EQ(caseCount(), 3);
}

TEST_F(CaseQueryWindowTest, DeletingOneOfTwoCasesRebuildsTheList) {
    // Lies outside today's list, so listed row 0 is record 2, and a delete that took the row for a
    // record number would remove the wrong case.
    addVisit(QStringLiteral("2024-03-01 10:00:00"), secondId);
    addVisit(QStringLiteral("2024-03-05 09:00:00"), secondId);
    addVisit(QStringLiteral("2024-03-05 11:00:00"));
    addVisit(QStringLiteral("2024-03-05 12:00:00"));
    CaseQueryWindow window(program());
    query(window, Today);
    selectRow(window, 0);
    // No answer is queued here, and the question then counts as accepted, so the deletion goes
    // ahead.
    control<QPushButton>(window, u"按钮_删除选中病例").click();
    EXPECT_EQ(testProgram.messageTexts(), QStringList({"是否删除本条患者病例？", "患者病例删除成功。"}));
    EXPECT_TRUE(testProgram.messages.value(0).destroysData);
    EXPECT_EQ(testProgram.messages.last().title, QStringLiteral("恭喜"));
    // Reads the table itself, in record order, to show that the right row went and the rest kept
    // their order.
    EXPECT_EQ(queryColumn(program().database, QStringLiteral("SELECT visit_date FROM cases ORDER BY rowid")),
              QStringList({"2024-03-01 10:00:00", "2024-03-05 11:00:00", "2024-03-05 12:00:00"}));
    // The rebuilt list names each case by its new record number.
    EXPECT_EQ(columnOf(window, CaseQueryModel::VisitDateColumn), QStringList({"2024年3月5日11时", "2024年3月5日12时"}));
    // Before the deletion these two visits were records 3 and 4. Stale numbers would make the next
    // delete or edit hit another case.
    EXPECT_EQ(columnOf(window, CaseQueryModel::RecordNoColumn), QStringList({"2", "3"}));
}

TEST_F(CaseQueryWindowTest, EditingQueriesAgain) {
    addDoctor(QStringLiteral("李医生"));
    addPatient(samplePatient());
    // Not listed under Today, so the edited row 0 is record 2 and place and record number differ.
    addVisit(QStringLiteral("2024-03-01 10:00:00"));
    addVisit(QStringLiteral("2024-03-05 09:00:00"));
    CaseQueryWindow window(program());
    auto& edit = control<QPushButton>(window, u"按钮_编辑选中病例");
    query(window, Today, CaseQueryModel::DiagnosisColumn);
    edit.click();
    EXPECT_EQ(testProgram.messageTexts(), QStringList({"请选中您要编辑的病例。"}));
    EXPECT_TRUE(testProgram.modalWindowsOpened.isEmpty());

    selectRow(window, 0);
    // Runs in place of the modal loop: it changes the diagnosis, presses the save button and
    // returns the editor's result, which the caller sees as the dialog's outcome.
    testProgram.onModal = [](QDialog& editor) {
        control<QTextEdit>(editor, u"编辑框_诊断").setPlainText(QStringLiteral("腰椎间盘突出"));
        control<QPushButton>(editor, u"按钮_确定添加").click();
        return editor.result();
    };
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(testProgram.modalWindowsOpened, QStringList({"EditCaseWindow"}));
    // The query button is not pressed again; the new diagnosis shows because a finished edit
    // repeats the query.
    EXPECT_EQ(columnOf(window, CaseQueryModel::DiagnosisColumn), QStringList({"腰椎间盘突出"}));
    EXPECT_EQ(program().currentMedicalRecordId, patientId);
}

TEST_F(CaseQueryWindowTest, EnterOrDoubleClickShowsTheSelectedCase) {
    addPatient(samplePatient());
    addVisit(QStringLiteral("2024-03-05 09:00:00"));
    CaseQueryWindow window(program());
    auto& list = control<QTableView>(window, u"列表框_病例信息");
    // Enter in the period list runs the query.
    QTest::keyClick(&control<QComboBox>(window, u"组合框_查询日期"), Qt::Key_Return);
    ASSERT_EQ(window.model().rowCount(), 1);
    // No row is selected yet, so Enter opens nothing.
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_TRUE(testProgram.modalWindowsOpened.isEmpty());

    QString shown;
    // The text is copied out while the info window is open, since the test has no hold on that
    // window afterwards.
    testProgram.onModal = [&shown](QDialog& info) {
        shown = control<QTextEdit>(info, u"编辑框_内容").toPlainText();
        return static_cast<int>(QDialog::Rejected);
    };
    selectRow(window, 0);
    QTest::keyClick(&list, Qt::Key_Return);
    // Emitted directly instead of clicking at a position. Together with the Enter key above it
    // accounts for the two windows expected below.
    Q_EMIT list.doubleClicked(window.model().index(0, 0));
    EXPECT_EQ(testProgram.modalWindowsOpened, QStringList({"CaseInfoWindow", "CaseInfoWindow"}));
    // The info window shows the date as stored, unlike the list, which would write 2024年3月5日9时.
    EXPECT_TRUE(shown.contains(QStringLiteral("就诊日期：2024-03-05 09:00:00")));
}

TEST_F(CaseQueryWindowTest, PrintingWithoutARowAsksForOne) {
    CaseQueryWindow window(program());
    // A widget can have the keyboard focus only in a shown, active window, and the last check
    // needs that.
    window.show();
    testProgram.answer({MessageAnswer::No});  // no clinic name yet: not now
    QTest::keyClick(&control<QPushButton>(window, u"按钮_打印选中病例"), Qt::Key_Return);
    // Like every print command, it asks for the missing clinic name first.
    ASSERT_EQ(testProgram.messages.size(), 2);
    EXPECT_TRUE(testProgram.messages[0].text.startsWith(QStringLiteral("您为添加诊所名称")));
    EXPECT_EQ(testProgram.messages[1].text, QStringLiteral("请在列表中选择您要打印的病例。"));
    EXPECT_EQ(testProgram.messages[1].title, QStringLiteral("提示"));
    // Focus may arrive through later window events, so the test waits for it instead of checking
    // once.
    EXPECT_TRUE(waitFor([&] { return control<QTableView>(window, u"列表框_病例信息").hasFocus(); }));
}

TEST_F(CaseQueryWindowTest, MainWindowOpensTheQueryAndTheOverview) {
    addPatient(samplePatient());
    MainWindow window{program()};
    QPushButton& button = *window.controls().advancedQuery;
    // The click and the Enter key each open the query window, which is why its name is expected
    // twice before the overview.
    button.click();
    QTest::keyClick(&button, Qt::Key_Return);
    window.menus().overview->trigger();
    EXPECT_EQ(testProgram.modalWindowsOpened, QStringList({"CaseQueryWindow", "CaseQueryWindow", "OverviewWindow"}));
}

}  // namespace
}  // namespace qarn::test
