/*
 * Checks the editor for one stored case, from filling its controls to writing the row back. SetUp
 * stores a foreign case as record 1 and the case under test as record 2, and a test opens the
 * window with the medical record id and that record number. It then changes controls, presses save
 * or cancel, and compares the columns of record 2 with storedColumns. This makes both a lost
 * change and an unwanted one visible.
 */
#include "cases/EditCaseWindow.h"

#include "CaseViewFixtures.h"
#include "support/Seams.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace qarn::test {
namespace {

// A patient with one case, stored a while ago by a doctor who is second in the list.
class EditCaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        addPatient(samplePatient());
        addDoctor(QStringLiteral("王医生"));
        addDoctor(QStringLiteral("李医生"));
        CaseRecord other = sampleVisit();
        other.medicalRecordId = QStringLiteral("someone-else");
        // Takes record 1, so the edited case is record 2 and a write to the wrong row can be
        // noticed.
        addCase(other);
        stored.visitDate = QStringLiteral("2023-12-01 08:05:00");
        // Near the top of the age list, which runs to 150, so a shorter list could not show it.
        stored.age = 140;
        addCase(stored);

    }

    // Gives the columns in table order: 0 the treatment number, 1 to 9 the texts, 10 the doctor,
    // 11 the visit date, 12 the medical record id and 13 the age. Tests that index expected or
    // caseColumns rely on these positions.
    QStringList storedColumns() const {
        QStringList columns = {stored.treatmentId};
        for (const QString& text : stored.texts) columns.append(text);
        columns << stored.doctor << stored.visitDate << stored.medicalRecordId << QString::number(stored.age);
        return columns;
    }

    TestProgram testProgram;
    // SetUp changes the date and age of this copy before storing it, so it stays equal to the row
    // until a test saves.
    CaseRecord stored = sampleVisit();
    // Matches the order of the two addCase calls in SetUp; a new case stored earlier there would
    // shift it.
    int caseRecordNo = 2;
};

TEST_F(EditCaseTest, OpensWithTheStoredCase) {
    EditCaseWindow window(program(), stored.medicalRecordId, caseRecordNo);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("编辑张三病例"));
    EXPECT_EQ(control<QLineEdit>(window, u"编辑框_就诊日期").text(), QStringLiteral("2023年12月1日"));
    EXPECT_EQ(control<QComboBox>(window, u"组合框_小时").currentText(), QStringLiteral("8"));
    EXPECT_EQ(control<QComboBox>(window, u"组合框_分钟").currentText(), QStringLiteral("5"));
    EXPECT_EQ(itemsOf(control<QComboBox>(window, u"组合框_诊疗医师")), QStringList({"王医生", "李医生"}));
    EXPECT_EQ(control<QComboBox>(window, u"组合框_诊疗医师").currentText(), QStringLiteral("李医生"));
    auto& age = control<QComboBox>(window, u"组合框_年龄");
    // Ages 0 to 150 make 151 items, so an item's index equals the age it shows.
    EXPECT_EQ(age.count(), 151);
    EXPECT_EQ(age.itemText(150), QStringLiteral("150"));
    EXPECT_EQ(age.currentText(), QStringLiteral("140"));
    EXPECT_EQ(control<QLineEdit>(window, u"编辑框_诊疗号").text(), QStringLiteral("T001"));
    EXPECT_EQ(control<QTextEdit>(window, u"编辑框_既往史").toPlainText(), QStringLiteral("无"));
    EXPECT_EQ(control<QPushButton>(window, u"按钮_确定添加").text(), QStringLiteral("确定编辑"));
}

// Visit times in other forms: the box shows what the viewer shows, and saving without touching the
// time keeps the stored text; a changed date is stored in the program's form.
TEST_F(EditCaseTest, VisitTimesInOtherFormsOpenAsTheViewerReadsThemAndStayUnlessChanged) {
    // The last entry is no date at all: it opens with an empty date box and 0 for hour and minute,
    // and saving must still keep the text.
    const struct {
        const char* stored;
        const char* shownDate;
        const char* hour;
        const char* minute;
    } cases[] = {
        {"2024-3-5 9:07:00", "2024年3月5日", "9", "7"},
        {"2024/3/5 9:00", "2024年3月5日", "9", "0"},
        {"不是日期", "", "0", "0"},
    };
    for (const auto& c : cases) {
        // Sets the raw text anew in each round, because the round before ended by storing a
        // changed date.
        ASSERT_TRUE(runSql(program().database, QStringLiteral("UPDATE cases SET visit_date = ? WHERE rowid = 2"),
                           {QString::fromUtf8(c.stored)}));
        {
            EditCaseWindow window(program(), stored.medicalRecordId, caseRecordNo);
            EXPECT_EQ(control<QLineEdit>(window, u"编辑框_就诊日期").text(), QString::fromUtf8(c.shownDate)) << c.stored;
            EXPECT_EQ(control<QComboBox>(window, u"组合框_小时").currentText(), QString::fromUtf8(c.hour)) << c.stored;
            EXPECT_EQ(control<QComboBox>(window, u"组合框_分钟").currentText(), QString::fromUtf8(c.minute));
            window.show();
            control<QPushButton>(window, u"按钮_确定添加").click();
            // Column 11 is the visit date. It must come back letter for letter, not rewritten in
            // the padded form.
            EXPECT_EQ(caseColumns(2).value(11), QString::fromUtf8(c.stored)) << c.stored;
        }
        EditCaseWindow window(program(), stored.medicalRecordId, caseRecordNo);
        control<QLineEdit>(window, u"编辑框_就诊日期").setText(QStringLiteral("2024年4月1日"));
        // Hours and minutes count from 0, so index 10 is ten o'clock.
        control<QComboBox>(window, u"组合框_小时").setCurrentIndex(10);
        control<QComboBox>(window, u"组合框_分钟").setCurrentIndex(0);
        window.show();
        control<QPushButton>(window, u"按钮_确定添加").click();
        EXPECT_EQ(caseColumns(2).value(11), QStringLiteral("2024-04-01 10:00:00")) << c.stored;
    }
}

TEST_F(EditCaseTest, SavingUnchangedKeepsTheCase) {
    EditCaseWindow window(program(), stored.medicalRecordId, caseRecordNo);
    window.show();
    control<QPushButton>(window, u"按钮_确定添加").click();
    EXPECT_EQ(testProgram.messageTexts(), QStringList({"病例修改成功！"}));
    EXPECT_EQ(testProgram.messages.first().title, QStringLiteral("恭喜"));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(caseColumns(2), storedColumns());
}

TEST_F(EditCaseTest, ADoctorNoLongerListedIsKept) {
    // The cursor works on the selected table, so the doctors have to be selected before the move.
    // Record 2 there is 李医生, the doctor of the stored case.
    program().selectTable(DoctorsTable);
    program().cursor.gotoRecord(2);
    program().cursor.deleteCurrent();
    EditCaseWindow window(program(), stored.medicalRecordId, caseRecordNo);
    // The name comes from the case, as the doctors table no longer has it. Otherwise saving would
    // silently move the case to another doctor.
    EXPECT_EQ(control<QComboBox>(window, u"组合框_诊疗医师").currentText(), QStringLiteral("李医生"));
    control<QPushButton>(window, u"按钮_确定添加").click();
    EXPECT_EQ(caseColumns(2), storedColumns());
}

TEST_F(EditCaseTest, SavingStoresWhatWasChanged) {
    EditCaseWindow window(program(), stored.medicalRecordId, caseRecordNo);
    control<QLineEdit>(window, u"编辑框_诊疗号").setText(QString());
    control<QTextEdit>(window, u"编辑框_主诉").setPlainText(QStringLiteral("腰痛好转"));
    control<QTextEdit>(window, u"编辑框_备注").setPlainText(QString());
    control<QComboBox>(window, u"组合框_诊疗医师").setCurrentIndex(0);
    control<QLineEdit>(window, u"编辑框_就诊日期").setText(QStringLiteral("2024年3月6日"));
    // Hour 0 with minute 59 checks that a zero hour is kept: the stored time becomes 00:59:00.
    control<QComboBox>(window, u"组合框_小时").setCurrentIndex(0);
    control<QComboBox>(window, u"组合框_分钟").setCurrentIndex(59);
    control<QComboBox>(window, u"组合框_年龄").setCurrentIndex(45);
    control<QPushButton>(window, u"按钮_确定添加").click();

    // Starts from the stored row and replaces just the changed columns, so the medical record id
    // and the six untouched texts are checked as well.
    QStringList expected = storedColumns();
    expected[0] = QString();
    expected[1] = QStringLiteral("腰痛好转");
    expected[9] = QString();
    expected[10] = QStringLiteral("王医生");
    expected[11] = QStringLiteral("2024-03-06 00:59:00");
    expected[13] = QStringLiteral("45");
    EXPECT_EQ(caseColumns(2), expected);
    // The foreign case in record 1 keeps its complaint, so the update hit one row.
    EXPECT_EQ(caseColumns(1)[1], QStringLiteral("腰痛三天"));
}

TEST_F(EditCaseTest, CancelLeavesTheCaseAlone) {
    EditCaseWindow window(program(), stored.medicalRecordId, caseRecordNo);
    window.show();
    control<QTextEdit>(window, u"编辑框_主诉").setPlainText(QStringLiteral("改了"));
    // Cancel closes without asking about the typed change, and the row stays as it was.
    control<QPushButton>(window, u"按钮_取消").click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(testProgram.messages.isEmpty());
    EXPECT_EQ(caseColumns(2), storedColumns());
}

TEST_F(EditCaseTest, AFailedUpdateKeepsTheWindowOpen) {
    // SetUp stores two cases, so the update finds no row 9. The window still opens, and the
    // failure shows when saving.
    caseRecordNo = 9;  // no such record
    EditCaseWindow window(program(), stored.medicalRecordId, caseRecordNo);
    window.show();
    control<QPushButton>(window, u"按钮_确定添加").click();
    EXPECT_EQ(testProgram.messageTexts(), QStringList({"修改病例失败，问题在按钮_确定修改。"}));
    EXPECT_EQ(testProgram.messages.first().icon, MessageIcon::Error);
    // The window stays open after the error, unlike after a successful save.
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace qarn::test
