/*
 * Checks two windows that only display data: the text of a single case and the overview with its
 * counts. Tests store patients, cases and clinic settings first, because the windows compose their
 * text while being built, and then compare contentText() with the expected wording. If the data
 * needed is missing, a window closes during opening and leaves a message.
 */
#include "cases/CaseInfoWindow.h"
#include "cases/CaseOpeners.h"
#include "cases/OverviewWindow.h"

#include "CaseViewFixtures.h"
#include "datastore/SettingsKeys.h"
#include "support/Seams.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

namespace qarn::test {
namespace {

class CaseInfoAndOverviewTest : public ::testing::Test {
protected:
    TestProgram testProgram;
};

TEST_F(CaseInfoAndOverviewTest, CaseInfoTextIsComposedWhole) {
    program().settings().write(settingkeys::clinicSection, settingkeys::clinicShortName, QStringLiteral("仁心诊所"));
    Patient patient = samplePatient();
    // Gender 2 must read 女, and the marital status 7 falls to 其他.
    patient.gender = 2;
    patient.maritalStatus = 7;
    addPatient(patient);
    addCase(sampleVisit());
    CaseRecord shown = sampleVisit();
    shown.visitDate = QStringLiteral("2024-03-05 09:00:00");
    // Index 8 is the last text, 备注. Left empty, it still keeps its heading, followed by an empty
    // line.
    shown.texts[8] = QString();
    addCase(shown);

    // The 2 selects the second case added, recognisable by its visit time of 09:00:00.
    CaseInfoWindow window(program(), patient.medicalRecordId, 2);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("病例信息"));
    EXPECT_EQ(window.contentText(),
              QStringLiteral(
                  "仁心诊所患者病例信息\r\n患者个人信息：\r\n\r\n姓名：张三\r\n性别：女\r\n患者当前年龄：45\r\n"
                  "名族：汉族\r\n婚姻状况：其他\r\n手机号：13800001111\r\n身份证号：110101197901010011\r\n"
                  "家庭住址：北京市东城区\r\n职业：教师\r\n\r\n患者病例信息\r\n"
                  "诊疗号：T001\r\n就诊日期：2024-03-05 09:00:00\r\n病例登记年龄：44\r\n"
                  "主诉：\r\n腰痛三天\r\n现病史：\r\n弯腰搬物后起病\r\n体格检查：\r\n腰肌紧张\r\n既往史：\r\n无\r\n"
                  "诊断：\r\n腰肌劳损\r\n治疗原则：\r\n舒筋活络\r\n处方/处置：\r\n推拿\r\n医生批注：\r\n注意休息\r\n"
                  "备注：\r\n\r\n诊疗医师：\r\n李医生"));

    // The text is shown in large bold type, the bold surviving the text being set.
    auto& content = control<QTextEdit>(window, u"编辑框_内容");
    // A cursor at the end reports the format of the last character, so this reads the type really
    // used for the text.
    QTextCursor end(content.document());
    end.movePosition(QTextCursor::End);
    EXPECT_TRUE(end.charFormat().font().bold());
    EXPECT_EQ(end.charFormat().font().pointSize(), 36);

    // Emptied first, so that the text found afterwards can only come from the copy button.
    QApplication::clipboard()->clear();
    QTest::keyClick(&control<QPushButton>(window, u"按钮_复制病例信息"), Qt::Key_Return);
    EXPECT_EQ(QApplication::clipboard()->text(), window.contentText());
    // The window has to be visible before 关闭 is pressed; a window never shown would pass the next
    // check without closing.
    window.show();
    QTest::keyClick(&control<QPushButton>(window, u"按钮_关闭"), Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(testProgram.messages.isEmpty());
}

// The ages are shown as stored: nothing for a NULL, a text as it is.
TEST_F(CaseInfoAndOverviewTest, CaseInfoShowsTheAgesAsText) {
    addPatient(samplePatient());
    addCase(sampleVisit());
    // SQLite keeps a text that is not a number even in an integer column, so both a NULL and words
    // can turn up as an age.
    const struct {
        const char* sql;
        const char* patientAge;
        const char* visitAge;
    } cases[] = {
        {"UPDATE patient_info SET age = NULL; UPDATE cases SET age = NULL", "", ""},
        {"UPDATE patient_info SET age = 'abc'; UPDATE cases SET age = '12岁'", "abc", "12岁"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(program().database.exec(QString::fromUtf8(c.sql)));
        CaseInfoWindow window(program(), samplePatient().medicalRecordId, 1);
        // The label of the next line is part of the searched text, which proves that nothing else
        // stands after the age; for a NULL the line ends right after the colon.
        EXPECT_TRUE(window.contentText().contains(QStringLiteral("\r\n患者当前年龄：%1\r\n名族：")
                                                      .arg(QString::fromUtf8(c.patientAge))))
            << window.contentText().toStdString();
        EXPECT_TRUE(window.contentText().contains(QStringLiteral("\r\n病例登记年龄：%1\r\n主诉：")
                                                      .arg(QString::fromUtf8(c.visitAge))))
            << window.contentText().toStdString();
    }
}

TEST_F(CaseInfoAndOverviewTest, CaseInfoWithoutItsPatientClosesWhileOpening) {
    // The case exists but its patient does not, so the missing patient alone makes the window
    // close.
    addCase(sampleVisit());
    CaseInfoWindow window(program(), QStringLiteral("no-such-patient"), 1);
    EXPECT_TRUE(window.closedWhileOpening());
    EXPECT_EQ(testProgram.messageTexts(), QStringList({"未找到个人数据！"}));
    EXPECT_EQ(testProgram.messages[0].title, QStringLiteral("错误"));
}

// A clinic name and a case are stored, yet without a patient the overview is refused. It goes
// through the opener, not the constructor, to show that no modal window is started.
TEST_F(CaseInfoAndOverviewTest, OverviewWithoutPatientsSaysSoAndCloses) {
    program().settings().write(settingkeys::clinicSection, settingkeys::clinicName, QStringLiteral("仁心诊所"));
    addCase(sampleVisit());
    openOverviewWindow(program());
    EXPECT_EQ(testProgram.messageTexts(), QStringList({"未添加患者，查看功能暂不可用。"}));
    EXPECT_EQ(testProgram.messages[0].title, QStringLiteral("提示"));
    EXPECT_TRUE(testProgram.modalWindowsOpened.isEmpty());
}

TEST_F(CaseInfoAndOverviewTest, OverviewCountsPatientsByGenderAndCases) {
    for (int k = 0; k < 10; ++k) {
        Patient patient = samplePatient();
        patient.medicalRecordId = QStringLiteral("N%1").arg(k);
        // Codes for k = 0 to 3 are 0, then 1 and 2 take turns from k = 4 to 9. The expected 4 men
        // and 6 women show that code 0 counts as male and both others as female.
        patient.gender = k < 4 ? 0 : 1 + k % 2;
        addPatient(patient);
    }
    for (int k = 0; k < 23; ++k) {
        CaseRecord visit = sampleVisit();
        // Spreads 23 cases over ten patients, so a count of patients cannot pass for the count of
        // cases.
        visit.medicalRecordId = QStringLiteral("N%1").arg(k % 10);
        addCase(visit);
    }
    OverviewWindow window(program());
    EXPECT_FALSE(window.closedWhileOpening());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("qarn病例系统数据概览"));
    // With every clinic setting empty the text starts with the patients.
    EXPECT_EQ(window.contentText(),
              QStringLiteral("【患者基本信息】\r\n患者人数：10人。\r\n男性患者：4人。\r\n女性患者：6人。\r\n"
                             "【病例数据信息】\r\n病例总条数：23条。\r\n"));
    // QTextEdit returns line breaks as a bare \n, so the \r\n of the composed text is converted
    // before comparing.
    EXPECT_EQ(control<QTextEdit>(window, u"编辑框_内容").toPlainText(),
              window.contentText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    window.show();
    QTest::keyClick(&control<QPushButton>(window, u"按钮_关闭"), Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace qarn::test
