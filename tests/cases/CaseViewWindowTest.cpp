/*
 * Checks the viewer that shows one patient's visits as a single text, either the whole history or
 * the visit picked in the date list. Patients and cases are seeded first, the window is built for
 * one medical record id, and the tests then move the date list and read contentText or the
 * controls. Cases of a second patient are mixed in so that a visit's place in the list and its
 * record number differ. Copy, edit and delete act on the chosen visit, and the tests compare the
 * clipboard, the database, the recorded messages and whether the window stays open.
 */
#include "cases/CaseViewWindow.h"
#include "cases/CaseOpeners.h"

#include "CaseViewFixtures.h"
#include "datastore/SettingsKeys.h"
#include "support/Seams.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

namespace qarn::test {
namespace {

const QString patientId = samplePatient().medicalRecordId;
const QString otherId = QStringLiteral("2023-1-1-8-0-0999");

// Joins with CRLF, the line break contentText uses. No break follows the last part, so a caller
// that wants one adds it or ends the list with an empty string.
QString lines(const QStringList& parts) {
    return parts.join(QStringLiteral("\r\n"));
}

// One patient with a case of its own, and an unrelated patient whose cases sit between.
class CaseViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The short name opens the heading of the content text, so it has to be stored before a
        // window is built.
        program().settings().write(settingkeys::clinicSection, settingkeys::clinicShortName, QStringLiteral("仁心诊所"));
        addPatient(samplePatient());
        // A copy of the sample patient with another name and id; the shared details do not matter
        // because look-ups go by id.
        Patient other = samplePatient();
        other.name = QStringLiteral("李四");
        other.medicalRecordId = otherId;
        addPatient(other);
    }

    // Takes up one record number between the sample patient's visits. Its treatment number "X"
    // would show in the text if this case were wrongly included.
    void addOtherCase() {
        CaseRecord row = sampleVisit();
        row.medicalRecordId = otherId;
        row.treatmentId = QStringLiteral("X");
        addCase(row);
    }

    TestProgram testProgram;
};

TEST_F(CaseViewTest, DateListShowsVisitsInRecordOrder) {
    addOtherCase();
    const QString times[] = {"2024-03-05 09:07:00", "2024-03-05 09:00:00", "2024-03-05 00:00:00",
                             "2024-03-05 09:00:00"};
    // One foreign case comes first and one follows each visit, so the sample patient's visits land
    // on records 2, 4, 6 and 8.
    for (const QString& time : times) {
        CaseRecord row = sampleVisit();
        row.visitDate = time;
        addCase(row);
        addOtherCase();
    }
    CaseViewWindow window(program(), patientId);
    auto& dates = control<QComboBox>(window, u"组合框_日期");
    // Two visits with the same time stay two items, told apart only by their place.
    EXPECT_EQ(itemsOf(dates), QStringList({"全部病例记录", "2024年3月5日9时7分", "2024年3月5日9时", "2024年3月5日",
                                           "2024年3月5日9时"}));
    // One key per list item: 0 for the entry that stands for the whole history, then the record
    // number of each visit. The keys tell the two 9:00 visits apart.
    EXPECT_EQ(window.visitKeys(), QList<qint64>({0, 2, 4, 6, 8}));
    EXPECT_EQ(dates.currentIndex(), 0);
}

TEST_F(CaseViewTest, ShowsAllVisitsThenOneVisit) {
    CaseRecord first = sampleVisit();
    addCase(first);
    addOtherCase();
    CaseRecord second = sampleVisit();
    // Clears the treatment number and the texts so that the block for this visit shows how empty
    // fields are laid out.
    second.treatmentId = QString();
    second.texts = {};
    second.texts[0] = QStringLiteral("复查");
    second.visitDate = QStringLiteral("2024-04-01 10:30:00");
    second.age = 45;
    addCase(second);

    CaseViewWindow window(program(), patientId);
    window.show();
    // The head is split in two because the age line between the parts is worded differently for
    // the whole history and for one visit.
    const QStringList patientLines = {"仁心诊所患者病例信息", "患者个人信息：", "姓名：张三", "性别：女"};
    const QStringList personalLines = {"名族：汉族",
                                       "婚姻状况：已婚",
                                       "手机号：13800001111",
                                       "身份证号：110101197901010011",
                                       "家庭住址：北京市东城区",
                                       "职业：教师",
                                       "",
                                       "患者病例信息"};
    // The two empty strings at the end make the joined block finish with two line breaks, so
    // blocks can be put one after another and still have a blank line between them.
    const QStringList firstBlock = {"诊疗号：T001",
                                    "就诊日期：2024年3月5日9时7分",
                                    "病例登记年龄：44",
                                    "主诉：",
                                    "腰痛三天",
                                    "现病史：",
                                    "弯腰搬物后起病",
                                    "体格检查：",
                                    "腰肌紧张",
                                    "既往史：",
                                    "无",
                                    "诊断：",
                                    "腰肌劳损",
                                    "治疗原则：",
                                    "舒筋活络",
                                    "处方/处置：",
                                    "推拿",
                                    "医生批注：",
                                    "注意休息",
                                    "备注：",
                                    "复诊",
                                    "诊疗医师：",
                                    "李医生",
                                    "",
                                    ""};
    // An empty field keeps its label and an empty line below it. The doctor is still filled
    // because only the treatment number and the texts were cleared.
    const QStringList secondBlock = {"诊疗号：",
                                     "就诊日期：2024年4月1日10时30分",
                                     "病例登记年龄：45",
                                     "主诉：",
                                     "复查",
                                     "现病史：",
                                     "",
                                     "体格检查：",
                                     "",
                                     "既往史：",
                                     "",
                                     "诊断：",
                                     "",
                                     "治疗原则：",
                                     "",
                                     "处方/处置：",
                                     "",
                                     "医生批注：",
                                     "",
                                     "备注：",
                                     "",
                                     "诊疗医师：",
                                     "李医生",
                                     "",
                                     ""};
    const QString all = lines(patientLines + QStringList{"患者当前年龄：45"} + personalLines) + "\r\n" +
                        lines(firstBlock) + lines(secondBlock);
    EXPECT_EQ(window.contentText(), all);
    // isHidden reports that the button itself was hidden, whatever the state of its parent. Both
    // buttons need one chosen visit, and none is chosen yet.
    EXPECT_TRUE(control<QPushButton>(window, u"按钮_删除病例").isHidden());
    EXPECT_TRUE(control<QPushButton>(window, u"按钮_添加为模板").isHidden());

    control<QComboBox>(window, u"组合框_日期").setCurrentIndex(2);
    EXPECT_EQ(window.contentText(),
              lines(patientLines + QStringList{"年龄：45"} + personalLines) + "\r\n" + lines(secondBlock));
    // Item 2 is record 3, because the other patient's case is record 2.
    EXPECT_EQ(window.selectedCaseKey(), 3);
    EXPECT_FALSE(control<QPushButton>(window, u"按钮_删除病例").isHidden());
    EXPECT_FALSE(control<QPushButton>(window, u"按钮_添加为模板").isHidden());
    // The box shows the same text with the platform's line breaks.
    QString shown = window.contentText();
    EXPECT_EQ(control<QTextEdit>(window, u"编辑框_内容").toPlainText(), shown.replace("\r\n", "\n"));

    // Back to all visits: the case on show stays the selected one.
    control<QComboBox>(window, u"组合框_日期").setCurrentIndex(0);
    EXPECT_EQ(window.contentText(), all);
    EXPECT_EQ(window.selectedCaseKey(), 3);
    EXPECT_TRUE(testProgram.soundsPlayed.last().endsWith(QStringLiteral("音效/加载.wav")));
}

TEST_F(CaseViewTest, TheContentIsLargeBoldType) {
    addCase(sampleVisit());
    CaseViewWindow window(program(), patientId);
    // Item 0 is the whole history and item 1 the single visit; switching replaces the text, and
    // the type must hold for both.
    for (int item : {0, 1}) {
        control<QComboBox>(window, u"组合框_日期").setCurrentIndex(item);
        QTextCursor cursor(control<QTextEdit>(window, u"编辑框_内容").document());
        // charFormat describes the character before the cursor, so one step forward makes it
        // report the first character.
        cursor.movePosition(QTextCursor::NextCharacter);
        const QFont shown = cursor.charFormat().font();
        EXPECT_TRUE(shown.bold()) << item;
        EXPECT_EQ(shown.pointSize(), 36) << item;
    }
}

TEST_F(CaseViewTest, CopyPutsTheShownTextOnTheClipboard) {
    addCase(sampleVisit());
    CaseViewWindow window(program(), patientId);
    control<QComboBox>(window, u"组合框_日期").setCurrentIndex(1);
    // Empties the clipboard so that text left from before cannot satisfy the comparison.
    QApplication::clipboard()->clear();
    control<QPushButton>(window, u"按钮_复制病例").click();
    // Without this, an empty content and an empty clipboard would compare equal and prove nothing.
    EXPECT_FALSE(window.contentText().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), window.contentText());
    EXPECT_TRUE(testProgram.messages.isEmpty());
}

TEST_F(CaseViewTest, DeletingTheOnlyCaseIsRefusedAndTheViewerCloses) {
    addCase(sampleVisit());
    CaseViewWindow window(program(), patientId);
    // Shown first, because a window that was not shown would pass the isVisible check below
    // without having been closed.
    window.show();
    control<QComboBox>(window, u"组合框_日期").setCurrentIndex(1);
    control<QPushButton>(window, u"按钮_删除病例").click();
    // The refusal comes without a question, and the viewer closes even though nothing was deleted.
    EXPECT_EQ(testProgram.messageTexts(),
              QStringList({"该患者只有一条病例数据，无法删除，如想删除该患者请直接在患者列表中删除患者。"}));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(caseCount(), 1);
}

TEST_F(CaseViewTest, DeletingOneOfTwoCasesClosesAndReopensWithOneVisit) {
    // Record 1 belongs to the other patient, so item 1 in the list is record 2. It also brings the
    // total to three cases without counting for this patient.
    addOtherCase();
    CaseRecord first = sampleVisit();
    addCase(first);
    CaseRecord second = sampleVisit();
    second.visitDate = QStringLiteral("2024-04-01 10:30:00");
    addCase(second);
    {
        // The inner scope destroys this viewer before the second one is built.
        CaseViewWindow window(program(), patientId);
        window.show();
        control<QComboBox>(window, u"组合框_日期").setCurrentIndex(1);
        // Covers the first click alone. The second click finds no queued answer and counts as
        // accepted.
        testProgram.answer({MessageAnswer::No});
        control<QPushButton>(window, u"按钮_删除病例").click();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(caseCount(), 3);

        control<QPushButton>(window, u"按钮_删除病例").click();
        EXPECT_EQ(testProgram.messageTexts(),
                  QStringList({"是否删除本条患者病例？", "是否删除本条患者病例？", "患者病例删除成功。"}));
        // Message 0 is the declined question, so index 1 is the one that led to the deletion.
        EXPECT_TRUE(testProgram.messages.value(1).destroysData);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(caseCount(), 2);
    }
    CaseViewWindow reopened(program(), patientId);
    EXPECT_EQ(itemsOf(control<QComboBox>(reopened, u"组合框_日期")),
              QStringList({"全部病例记录", "2024年4月1日10时30分"}));
    // Closing the viewer after a deletion must not end the program.
    EXPECT_FALSE(testProgram.programEndCode.has_value());
}

TEST_F(CaseViewTest, EditingReturnsToAllVisitsWithTheChangedCase) {
    addDoctor(QStringLiteral("李医生"));
    // Two identical visits, so after the edit the old and the new complaint must each appear once.
    // An edit that touched both or neither would change the counts.
    addCase(sampleVisit());
    addCase(sampleVisit());
    CaseViewWindow window(program(), patientId);
    auto& dates = control<QComboBox>(window, u"组合框_日期");
    // The list still stands on the whole history, so there is no visit to edit and no editor
    // opens.
    control<QPushButton>(window, u"按钮_编辑病例").click();
    EXPECT_EQ(testProgram.messageTexts(), QStringList({"请选择需要编辑的病例日期。"}));
    EXPECT_TRUE(testProgram.modalWindowsOpened.isEmpty());

    dates.setCurrentIndex(2);
    testProgram.onModal = [](QDialog& editor) {
        control<QTextEdit>(editor, u"编辑框_主诉").setPlainText(QStringLiteral("腰痛好转"));
        control<QPushButton>(editor, u"按钮_确定添加").click();
        return editor.result();
    };
    control<QPushButton>(window, u"按钮_编辑病例").click();
    EXPECT_EQ(testProgram.modalWindowsOpened, QStringList({"EditCaseWindow"}));
    // The list is filled again after the edit: it returns to item 0 and still holds the heading
    // entry and two visits.
    EXPECT_EQ(dates.currentIndex(), 0);
    EXPECT_EQ(dates.count(), 3);
    EXPECT_EQ(window.contentText().count(QStringLiteral("腰痛三天")), 1);
    EXPECT_EQ(window.contentText().count(QStringLiteral("腰痛好转")), 1);
}

TEST_F(CaseViewTest, PrintDateIsReadOnlyOnlyWhenSetToZero) {
    addCase(sampleVisit());
    const std::pair<const char*, bool> table[] = {{"0", true}, {"1", false}, {"", false}};
    for (const auto& [value, readOnly] : table) {
        // Stored before the window is built; each round makes a new viewer to pick the value up.
        program().settings().write(settingkeys::printSection, settingkeys::customPrintDate, QString::fromUtf8(value));
        CaseViewWindow window(program(), patientId);
        auto& printDate = control<QLineEdit>(window, u"编辑框_打印日期");
        EXPECT_EQ(printDate.text(), QStringLiteral("2024年3月5日9时7分"));
        EXPECT_EQ(printDate.isReadOnly(), readOnly) << value;
    }
    // An editable print date that is no date is put back when the box loses the focus.
    CaseViewWindow window(program(), patientId);
    // Editable here, because the last round of the loop left the setting at a value that does not
    // lock the box.
    auto& printDate = control<QLineEdit>(window, u"编辑框_打印日期");
    printDate.setText(QStringLiteral("明天"));
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(&printDate, &focusOut);
    // The text returns to the clock's date with hour and minute, not just the day.
    EXPECT_EQ(printDate.text(), QStringLiteral("2024年3月5日9时7分"));
    EXPECT_EQ(testProgram.messageTexts(), QStringList({"您的日期输入有误，日期编辑框已回到当日。"}));
}

TEST_F(CaseViewTest, MissingPatientClosesTheViewerWhileOpening) {
    CaseViewWindow window(program(), QStringLiteral("no-such-patient"));
    // The constructor still yields an object when the patient is not found, so callers have to ask
    // this flag before they run the window.
    EXPECT_TRUE(window.closedWhileOpening());
    EXPECT_EQ(testProgram.messageTexts(), QStringList({"11未找到个人数据！"}));
    // The opener has to stop there too: no modal window is recorded.
    openCaseViewWindow(program(), QStringLiteral("no-such-patient"));
    EXPECT_TRUE(testProgram.modalWindowsOpened.isEmpty());
}

}  // namespace
}  // namespace qarn::test
