/*
 * Checks the texts handed to the print library for case reports and disposal forms. Entered cases,
 * stored visits and query rows go through their print functions, two windows are driven by their
 * buttons, and the recorded calls are compared text by text. Position is what counts: PrintReport
 * takes 13 texts and PrintTreatmentReport 16. Settings and seeded records must be in place before
 * printing, since they decide what is passed.
 */
#include "cases/CaseViewWindow.h"
#include "patients/NewCaseWindow.h"
#include "printing/PrintOpeners.h"
#include "printing/PrintFixture.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

namespace qarn {
namespace {

using namespace settingkeys;
using test::onlyCall;
using test::reportCalls;
using test::switchOnOnly;
using test::writePrintSetting;

const QString crlf = QStringLiteral("\r\n");

// Every switch on, as the defaults have it, for the first visit as typed into a form: every
// section is there, empty ones too.
const QString enteredDefaultText = QStringLiteral(
    "诊疗号： ZL001\r\n就诊日期： 2024年3月5日9时\r\n【主诉】\r\n腰痛三天\r\n【现病史】\r\n\r\n【体格检查】\r\n压痛明显\r\n"
    "【既往史】\r\n\r\n【诊断】\r\n腰肌劳损\r\n【治疗原则】\r\n舒筋活络\r\n【处方】\r\n推拿二十分钟\r\n【医生批注】\r\n\r\n"
    "【备注】\r\n\r\n诊疗医师： 王医师\r\n\r\n");

// The same visit stored: the empty sections are left out.
const QString storedDefaultText = QStringLiteral(
    "诊疗号： ZL001\r\n就诊日期： 2024年3月5日9时\r\n【主诉】\r\n腰痛三天\r\n【体格检查】\r\n压痛明显\r\n【诊断】\r\n腰肌劳损\r\n"
    "【治疗原则】\r\n舒筋活络\r\n【处方】\r\n推拿二十分钟\r\n诊疗医师： 王医师\r\n\r\n");

// Fields 2 to 10 of the stored patient, with the age each entry point prints.
QStringList patientFields(const QString& age) {
    // These nine texts take indexes 1 to 9 of a PrintReport call. The age is a parameter because a
    // stored visit prints its own: 44 for the first and 45 for the second.
    return {QStringLiteral("张三"),  QStringLiteral("女"), QStringLiteral("13800138000"), age,
            QStringLiteral("110101197901010011"), QStringLiteral("满族"), QStringLiteral("北京市东城区"),
            QStringLiteral("教师"), QStringLiteral("离异")};
}

// Builds the 13 texts in call order: title at 0, patient at 1 to 9, case text at 10, print date at
// 11, signature at 12. Tests that index into a call rely on this.
QStringList reportFields(const QString& title, const QStringList& patient, const QString& caseText,
                         const QString& printDate, const QString& signature) {
    return QStringList{title} + patient + QStringList{caseText, printDate, signature};
}

// A time on the full hour prints without minutes, as 2024年3月5日9时, whereas 14:30 prints as 14时30分.
// The department shows only in the disposal form; a case report has no place for it.
EnteredCase entered(const CaseRecord& visit) {
    return {visit, QDateTime(QDate(2024, 3, 5), QTime(9, 0)), QStringLiteral("推拿科")};
}

class CaseReportTest : public ::testing::Test {
protected:
    // Without a clinic name a stored report first asks for one, which would upset the message
    // counts below.
    void SetUp() override { test::setClinicName(QStringLiteral("仁心诊所")); }

    test::TestProgram run;
};

// A setting as a test row writes it before printing.
struct SettingRow {
    QString key;
    QString value;
};

// Covers the rules for entered cases. A switch that is off leaves its text out completely; a
// section that is on keeps its heading even when nothing was typed, unless the heading itself is
// turned off. The signature is a single blank when switched on and empty when off.
TEST_F(CaseReportTest, AnEnteredCaseFollowsEverySwitchAndHeadingRule) {
    const QString remarks = QStringLiteral("另见外院片");
    // Seven minutes later than the visit time from entered(), so a report that mixed up the two
    // times would fail.
    const QString now = QStringLiteral("2024年3月5日9时7分");
    struct Row {
        const char* what;
        // True leaves the settings as the reset made them and ignores `on`.
        bool defaults;
        std::vector<QString> on;  // the switches on, when not the defaults
        std::vector<SettingRow> values;
        QString remarks;
        QString caseText, printDate, signature;
    } rows[] = {
        {"defaults", true, {}, {}, {}, enteredDefaultText, now, QStringLiteral(" ")},
        {"every switch off", false, {}, {}, remarks, {}, {}, {}},
        {"untitled remarks, empty", false, {settingkeys::remarks}, {{remarksHeadingType, QStringLiteral("1")}}, {},
         {}, {}, {}},
        {"untitled remarks, filled", false, {settingkeys::remarks}, {{remarksHeadingType, QStringLiteral("1")}},
         remarks, remarks + crlf, {}, {}},
        {"titled remarks, empty", false, {settingkeys::remarks}, {}, {}, QStringLiteral("【备注】\r\n\r\n"), {}, {}},
        {"custom heading", false, {prescription}, {{prescriptionHeading, QStringLiteral("【处治】")}}, {},
         QStringLiteral("【处治】\r\n推拿二十分钟\r\n"), {}, {}},
        {"empty heading", false, {prescription}, {{prescriptionHeading, QString()}}, {},
         QStringLiteral("\r\n推拿二十分钟\r\n"), {}, {}},
        {"date and signature only", false, {reportPrintDate, doctorSignature}, {}, {}, {}, now, QStringLiteral(" ")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Undoes the previous row's switches and headings. The title below still carries the
        // clinic name, so the reset must not take it away.
        test::resetSettings();
        if (!row.defaults) switchOnOnly(row.on);
        for (const SettingRow& setting : row.values) writePrintSetting(setting.key, setting.value);
        CaseRecord visit = test::firstVisit();
        visit.texts[8] = row.remarks;

        printEnteredCaseReport(program(), test::storedPatient(), entered(visit));

        EXPECT_EQ(test::lastCall("PrintReport"),
                  reportFields(QStringLiteral("仁心诊所患者病例报告单"), patientFields(QStringLiteral("45")),
                               row.caseText, row.printDate, row.signature));
    }
    // Eight rows, eight calls: no row printed twice.
    EXPECT_EQ(reportCalls().size(), static_cast<qsizetype>(std::size(rows)));
    EXPECT_TRUE(run.messages.isEmpty());
}

// An entered case needs no patient record. The stored and query reports end the program instead
// when the patient is not found.
TEST_F(CaseReportTest, AnEnteredCaseOfAPatientNotFoundPrintsWithoutPersonalData) {
    printEnteredCaseReport(program(), std::nullopt, entered(test::firstVisit()));
    const QStringList texts = onlyCall("PrintReport");
    ASSERT_EQ(texts.size(), 13);
    EXPECT_EQ(texts.mid(1, 9), QStringList(9, QString()));
    EXPECT_EQ(texts[10], enteredDefaultText);
}

// The form gets its sections as separate texts without headings. Of the nine sections it passes
// five: chief complaint, present illness, examination, diagnosis and prescription. The last two of
// the 16 texts are empty.
TEST_F(CaseReportTest, AnEnteredDisposalFormHandsOverEveryTextInFull) {
    Patient patient = test::storedPatient();
    // Characters outside GBK and markup go over unchanged.
    patient.name = QStringLiteral("𠀀😀<b>张</b>");
    CaseRecord visit = test::firstVisit();
    // Each section has a different text, so a swapped index shows up. The first holds a line
    // break, which must stay inside it.
    visit.texts = {QStringLiteral("主诉\r\n两行"), QStringLiteral("现病史"), QStringLiteral("体格检查"),
                   QStringLiteral("既往史"),       QStringLiteral("诊断"),   QStringLiteral("治疗原则"),
                   QStringLiteral("处方"),         QStringLiteral("批注"),   QStringLiteral("备注")};
    printEnteredDisposalForm(program(), patient, entered(visit));
    printEnteredDisposalForm(program(), std::nullopt, entered(visit));

    const QList<test::RecordedCall> calls = reportCalls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].exportName, QStringLiteral("PrintTreatmentReport"));
    EXPECT_EQ(calls[0].texts,
              (QStringList{QStringLiteral("仁心诊所患者处置单"), QStringLiteral("2024年3月5日9时"), QStringLiteral("ZL001"),
                           QStringLiteral("𠀀😀<b>张</b>"), QStringLiteral("女"), QStringLiteral("45"),
                           QStringLiteral("13800138000"), QStringLiteral("推拿科"), QStringLiteral("北京市东城区"),
                           QStringLiteral("主诉\r\n两行"), QStringLiteral("现病史"), QStringLiteral("体格检查"),
                           QStringLiteral("诊断"), QStringLiteral("处方"), QString(), QString()}));
    // A patient that was not found leaves the personal fields empty.
    QStringList withoutPatient = calls[0].texts;
    // Index 7, the department, keeps its value because it belongs to the entered case and not to
    // the patient.
    for (int field : {3, 4, 5, 6, 8}) withoutPatient[field].clear();
    EXPECT_EQ(calls[1].texts, withoutPatient);
}

// The button saves the case, prints it and closes the window as accepted. Sex, ethnic group and
// visit day are not set here, so the expected 男, 汉族 and 2024年3月5日 are what the window starts with.
TEST_F(CaseReportTest, NewCaseWindowPrintsTheTypedPatientAndCaseAfterSaving) {
    test::seedDoctor(program().database, QStringLiteral("王医师"));
    NewCaseWindow window(program());
    // qWaitFor runs the event loop while it waits, up to five seconds. The boxes are filled in
    // only once the window reports that it is prepared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isPrepared(); }, 5000));
    window.findChild<QLineEdit*>(QStringLiteral("编辑框_姓名"))->setText(QStringLiteral("李四"));
    window.findChild<QLineEdit*>(QStringLiteral("编辑框_手机号"))->setText(QStringLiteral("13900000000"));
    window.findChild<QComboBox*>(QStringLiteral("组合框_年龄"))->setCurrentText(QStringLiteral("62"));
    window.findChild<QComboBox*>(QStringLiteral("组合框_婚姻状况"))->setCurrentIndex(3);
    window.findChild<QLineEdit*>(QStringLiteral("编辑框_诊疗号"))->setText(QStringLiteral("ZL900"));
    window.findChild<QTextEdit*>(QStringLiteral("编辑框_主诉"))->setPlainText(QStringLiteral("颈痛"));
    window.findChild<QComboBox*>(QStringLiteral("组合框_小时"))->setCurrentText(QStringLiteral("9"));
    window.findChild<QComboBox*>(QStringLiteral("组合框_分钟"))->setCurrentText(QStringLiteral("0"));
    switchOnOnly({treatmentNumber, visitDate, chiefComplaint, treatingDoctor});

    window.findChild<QPushButton*>(QStringLiteral("按钮_保存并打印病例"))->click();

    EXPECT_EQ(test::rowCount(program().database, QStringLiteral("cases")), 1);
    EXPECT_EQ(onlyCall("PrintReport"),
              reportFields(QStringLiteral("仁心诊所患者病例报告单"),
                           {QStringLiteral("李四"), QStringLiteral("男"), QStringLiteral("13900000000"),
                            QStringLiteral("62"), QString(), QStringLiteral("汉族"), QString(), QString(),
                            QStringLiteral("丧偶")},
                           QStringLiteral("诊疗号： ZL900\r\n就诊日期： 2024年3月5日9时\r\n【主诉】\r\n颈痛\r\n"
                                          "诊疗医师： 王医师\r\n\r\n"),
                           {}, {}));
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

// Stored visits differ from entered ones: an empty section is left out even with its heading on,
// and the user must confirm first. A single visit prints its own age; all visits together print 45
// for the patient and add an age line to each visit.
TEST_F(CaseReportTest, TheViewerPrintsOneStoredVisitOrAllOfThem) {
    test::storePatientWithTwoVisits();
    const QString printDate = QStringLiteral("2024年1月2日");
    struct Row {
        const char* what;
        // 0 asks for all visits.
        int caseRecordNo;
        bool defaults;
        std::vector<QString> on;
        QString age, caseText;
    } rows[] = {
        {"one visit, defaults", 1, true, {}, QStringLiteral("44"), storedDefaultText},
        {"one visit, titled remarks empty", 1, false, {settingkeys::remarks}, QStringLiteral("44"), {}},
        {"one visit, remarks filled", 2, false, {settingkeys::remarks}, QStringLiteral("45"),
         QStringLiteral("【备注】\r\n另见外院片\r\n")},
        {"all visits, every switch off", 0, false, {}, QStringLiteral("45"),
         QStringLiteral("就诊年龄：44\r\n就诊年龄：45\r\n")},
        {"all visits", 0, false, {treatmentNumber, visitDate, treatingDoctor}, QStringLiteral("45"),
         QStringLiteral("诊疗号： ZL001\r\n就诊日期： 2024年3月5日9时\r\n就诊年龄：44\r\n诊疗医师： 王医师\r\n\r\n"
                        "诊疗号： ZL002\r\n就诊日期： 2024年4月1日14时30分\r\n就诊年龄：45\r\n诊疗医师： 王医师\r\n\r\n")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::resetSettings();
        if (!row.defaults) {
            std::vector<QString> on = row.on;
            on.insert(on.end(), {reportPrintDate, doctorSignature});
            switchOnOnly(on);
        }
        // Calls of earlier rows are still recorded, so this row is counted from here.
        const int before = static_cast<int>(reportCalls().size());
        run.messages.clear();

        printStoredCaseReport(program(), test::patientNumber, row.caseRecordNo, printDate);

        const QList<test::RecordedCall> calls = reportCalls();
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.last().texts, reportFields(QStringLiteral("仁心诊所患者病例报告单"), patientFields(row.age),
                                                   row.caseText, printDate, QStringLiteral(" ")));
        ASSERT_EQ(run.messages.size(), 1);
        EXPECT_EQ(run.messages[0].text, QStringLiteral("确定要打印患者“张三”吗？"));
        EXPECT_EQ(run.messages[0].title, QStringLiteral("提示"));
        EXPECT_EQ(run.messages[0].icon, MessageIcon::Question);
        EXPECT_EQ(run.messages[0].buttons, MessageButtons::OkCancel);
    }
}

// The position in the date list picks the visit: 2 prints the second visit alone and 0 prints
// both.
TEST_F(CaseReportTest, TheViewersButtonPrintsTheChosenVisit) {
    test::storePatientWithTwoVisits();
    switchOnOnly({treatmentNumber, reportPrintDate});
    CaseViewWindow window(program(), test::patientNumber);
    auto* dates = window.findChild<QComboBox*>(QStringLiteral("组合框_日期"));
    auto* print = window.findChild<QPushButton*>(QStringLiteral("按钮_打印导出"));
    dates->setCurrentIndex(2);
    print->click();
    dates->setCurrentIndex(0);
    print->click();
    const QList<test::RecordedCall> calls = reportCalls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].texts[10], QStringLiteral("诊疗号： ZL002\r\n"));
    EXPECT_EQ(calls[1].texts[10], QStringLiteral("诊疗号： ZL001\r\n就诊年龄：44\r\n诊疗号： ZL002\r\n就诊年龄：45\r\n"));
    EXPECT_EQ(calls[0].texts[11], window.findChild<QLineEdit*>(QStringLiteral("编辑框_打印日期"))->text());
}

// The query report prints the visit time as stored, 2024-03-05 09:00:00, where the viewer writes
// 2024年3月5日9时. It also makes the printed patient the current one.
TEST_F(CaseReportTest, TheQueryPrintsTheStoredVisitTimeAndKeepsThePatientCurrent) {
    test::storePatientWithTwoVisits();
    switchOnOnly({visitDate, reportPrintDate});
    program().currentMedicalRecordId = QStringLiteral("someone else");

    printQueryCaseReport(program(), test::patientNumber, 1, QStringLiteral("2024年3月6日"));
    // A row whose case is gone still prints the patient, without case sections or age.
    printQueryCaseReport(program(), test::patientNumber, 99, QStringLiteral("2024年3月6日"));

    const QList<test::RecordedCall> calls = reportCalls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].texts, reportFields(QStringLiteral("仁心诊所患者病例报告单"), patientFields(QStringLiteral("44")),
                                           QStringLiteral("就诊日期： 2024-03-05 09:00:00\r\n"),
                                           QStringLiteral("2024年3月6日"), {}));
    EXPECT_EQ(calls[1].texts, reportFields(QStringLiteral("仁心诊所患者病例报告单"), patientFields({}), {},
                                           QStringLiteral("2024年3月6日"), {}));
    EXPECT_EQ(program().currentMedicalRecordId, test::patientNumber);
    EXPECT_EQ(run.messageTexts(), QStringList(2, QStringLiteral("确定要打印患者“张三”吗？")));
}

// Each print uses up one of the two answers. A cancel returns before the library is called, so no
// call is recorded.
TEST_F(CaseReportTest, CancellingTheQuestionPrintsNothing) {
    test::storePatientWithTwoVisits();
    run.answer({MessageAnswer::Cancel, MessageAnswer::Cancel});
    printStoredCaseReport(program(), test::patientNumber, 1, QStringLiteral("2024年1月2日"));
    printQueryCaseReport(program(), test::patientNumber, 1, QStringLiteral("2024年1月2日"));
    EXPECT_EQ(run.messages.size(), 2);
    EXPECT_TRUE(reportCalls().isEmpty());
}

// An unknown patient gives one error message and ends the program before the confirmation is
// reached. The end is recorded in programEndCode, so the test can go on.
TEST_F(CaseReportTest, AMissingPatientEndsTheProgramWithoutPrinting) {
    const std::function<void()> prints[] = {
        [] { printStoredCaseReport(program(), QStringLiteral("no-one"), 0, QStringLiteral("2024年1月2日")); },
        [] { printQueryCaseReport(program(), QStringLiteral("no-one"), 1, QStringLiteral("2024年1月2日")); },
    };
    for (const auto& print : prints) {
        run.messages.clear();
        run.programEndCode.reset();
        print();
        ASSERT_EQ(run.messages.size(), 1);
        EXPECT_EQ(run.messages[0].text, QStringLiteral("未找到个人数据！"));
        EXPECT_EQ(run.messages[0].title, QStringLiteral("错误"));
        EXPECT_EQ(run.messages[0].icon, MessageIcon::Error);
        EXPECT_TRUE(run.programEndCode.has_value());
    }
    EXPECT_TRUE(reportCalls().isEmpty());
}

// The clinic question comes before the print confirmation, and the name is read only after the
// answer, so a name saved in between already heads this report.
TEST_F(CaseReportTest, TheClinicNameIsAskedForFirstAndReadAfterTheAnswer) {
    test::storePatientWithTwoVisits();
    test::setClinicName({});
    const QString question = QStringLiteral(
        "您为添加诊所名称，建议添加诊所信息后在使用打印功能，此时将会在病例/处置单上显示您的诊所名称。\r\n"
        "是否现在添加诊所信息？");
    // No: printed with the title alone.
    run.answer({MessageAnswer::No});
    printStoredCaseReport(program(), test::patientNumber, 1, QStringLiteral("2024年1月2日"));
    // Yes: the name saved in the clinic window heads the same report.
    run.onModal = [](QDialog& window) {
        // Both names are filled in because the window refuses to save when either is empty.
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_诊所名称"))->setText(QStringLiteral("康复推拿"));
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_诊所简称"))->setText(QStringLiteral("康复"));
        window.findChild<QPushButton*>(QStringLiteral("按钮_确定"))->click();
        return window.result();
    };
    printStoredCaseReport(program(), test::patientNumber, 1, QStringLiteral("2024年1月2日"));

    const QList<test::RecordedCall> calls = reportCalls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].texts[0], QStringLiteral("患者病例报告单"));
    EXPECT_EQ(calls[1].texts[0], QStringLiteral("康复推拿患者病例报告单"));
    const QStringList texts = run.messageTexts();
    // The first print gives the clinic question and the confirmation. The second gives three, with
    // the notice of a successful save between them. The question is at 0 and 2, so answering No
    // does not silence it.
    ASSERT_EQ(texts.size(), 5);
    EXPECT_EQ(texts[0], question);
    EXPECT_EQ(texts[2], question);
    EXPECT_EQ(run.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(run.messages[0].buttons, MessageButtons::YesNo);
}

// Each row has a run directory of its own, so the library is loaded afresh.
TEST(ReportLibraryTest, AMissingLibraryOrExportIsNamedAndEndsTheProgram) {
    struct Row {
        const char* what;
        std::function<void()> prepare;
        std::function<void()> print;
        QString message;
    } rows[] = {
        {"no library", [] { QFile::remove(program().runDirectory + QStringLiteral("/libQuorvane.so")); },
         [] { printEnteredCaseReport(program(), test::storedPatient(), entered(test::firstVisit())); },
         QStringLiteral("无法调用打印库的PrintReport。\r\n请确保libQuorvane.so存在且完好。")},
        {"no PrintTreatmentReport",
         [] { test::installReportRecorder(program().runDirectory, test::RecorderKind::WithoutTreatmentReport); },
         [] { printEnteredDisposalForm(program(), test::storedPatient(), entered(test::firstVisit())); },
         QStringLiteral("无法调用打印库的PrintTreatmentReport。\r\n请确保libQuorvane.so存在且完好。")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::TestProgram run;
        row.prepare();
        row.print();
        ASSERT_EQ(run.messages.size(), 1);
        EXPECT_EQ(run.messages[0].text, row.message);
        EXPECT_EQ(run.messages[0].title, QStringLiteral("错误"));
        EXPECT_EQ(run.messages[0].icon, MessageIcon::Error);
        // An empty optional does not equal 1, so this also fails when the program was never ended.
        EXPECT_EQ(run.programEndCode, 1);
    }
}

}  // namespace
}  // namespace qarn
