/*
 * Checks what happens when a case is added for a patient already stored: the age from the identity
 * card is compared with the registered one, the import of the last case is offered, and the form
 * is saved or refused. The fixture's open() hands a script to the test program, which runs it in
 * place of the modal loop, and then calls the opener. Questions asked on the way in are recorded
 * before the script runs, so their place in the message list is fixed.
 */
#include "support/FaultTriggers.h"
#include "cases/AddCaseWindow.h"
#include "cases/CaseOpeners.h"
#include "patients/NewCaseFixture.h"
#include "support/Seams.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace qarn {
namespace {

using test::insertCase;
using test::insertPatient;
using test::queryColumn;
using test::rowCount;

// A patient without earlier cases is asked as well, with both parts empty.
QString importQuestion(const QString& diagnosis, const QString& chiefComplaint) {
    return QStringLiteral("是否导入该患者最后一条病例？\r\n诊断：") + diagnosis + QStringLiteral("\r\n主诉：") +
           chiefComplaint;
}

class AddCaseTest : public ::testing::Test {
protected:
    // Two doctors are needed so that an imported 王医生 can be told from the first one stored.
    void SetUp() override {
        test::insertDoctor(QStringLiteral("李医生"));
        test::insertDoctor(QStringLiteral("王医生"));
    }

    // Opens the window for the patient; `act` runs on it while it is open.
    void open(const QString& number, std::function<void(QDialog&)> act = {}) {
        // The script is captured by value because this function stays in the test program after
        // open() has returned.
        run.onModal = [act](QDialog& window) {
            if (act) act(window);
            return window.result();
        };
        openAddCaseWindowFor(program(), number);
    }

    // Takes the part of the name after 编辑框_, which has to match a text field of the window.
    static QTextEdit* text(QDialog& window, const char* name) {
        return window.findChild<QTextEdit*>(QStringLiteral("编辑框_") + QString::fromUtf8(name));
    }
    static void click(QDialog& window, const char* name) {
        window.findChild<QPushButton*>(QStringLiteral("按钮_") + QString::fromUtf8(name))->click();
    }

    test::TestProgram run;
};

TEST_F(AddCaseTest, AShortIdCardNumberOpensWithoutTheAgeQuestion) {
    // The number has 14 digits, too few for a full one, so no age is compared and only the import
    // question appears.
    insertPatient(QStringLiteral("张三"), QStringLiteral("138"), QStringLiteral("11010519900101"),
                  QStringLiteral("P1"));
    QString title;
    open(QStringLiteral("P1"), [&](QDialog& window) { title = window.windowTitle(); });
    EXPECT_EQ(run.messageTexts(), QStringList{importQuestion({}, {})});
    EXPECT_EQ(title, QStringLiteral("患者：张三；病例记录增加"));
    // The question comes with the window already on screen.
    EXPECT_TRUE(run.windowsVisibleAtMessages.value(0).contains(QStringLiteral("AddCaseWindow")));
}

TEST_F(AddCaseTest, ADifferentIdCardAgeIsOfferedAndStoredInBothTables) {
    // Digits 7 to 14 give the birth date 1990-01-01, which makes 34 on 5 March 2024 against the
    // registered 30.
    insertPatient(QStringLiteral("张三"), QStringLiteral("138"), QStringLiteral("110105199001011234"),
                  QStringLiteral("P1"), 30);
    open(QStringLiteral("P1"), [](QDialog& window) {
        text(window, "主诉")->setPlainText(QStringLiteral("复诊"));
        click(window, "确定添加");
    });
    EXPECT_EQ(
        run.messageTexts(),
        (QStringList{QStringLiteral("您的身份证年龄为：34岁,个人信息登记年龄为：30岁。\r\n是否更新个人信息年龄？"),
                     QStringLiteral("恭喜，年龄信息已更新。\r\n当前患者张三的年龄为：34岁。"), importQuestion({}, {}),
                     QStringLiteral("患者病例添加成功！")}));
    EXPECT_EQ(queryColumn(QStringLiteral("SELECT age FROM patient_info")), QStringList{QStringLiteral("34")});
    // The three columns are joined so that one comparison covers the row. The new case takes the
    // corrected age 34, and its visit time has zero seconds.
    EXPECT_EQ(queryColumn(QStringLiteral("SELECT age || '|' || medical_record_id || '|' || visit_date FROM cases")),
              QStringList{QStringLiteral("34|P1|2024-03-05 09:07:00")});
    // Saving a case makes its patient the current one; a refused case leaves the number empty.
    EXPECT_EQ(program().currentMedicalRecordId, QStringLiteral("P1"));
}

TEST_F(AddCaseTest, TheIdCardAgeDecidesWhetherTheWindowOpens) {
    struct Case {
        const char* idCard;
        int age;
        QStringList messages;
        bool opens;
    };
    // The first card gives 34, equal to the registered age, so there is no age question. The
    // second has a birth in 2026, after the test's date, and the third one in 1872, which would
    // make 152 years; both stop with a message and no window.
    const Case cases[] = {
        {"110105199001011234", 34, {importQuestion({}, {})}, true},
        {"110105202601011234", 30, {QStringLiteral("您的身份证号填写有误，建议修改患者个人信息。")}, false},
        {"110105187201011234", 30, {QStringLiteral("您的身份证号填写有误，建议修改患者个人信息。")}, false},
    };
    int number = 0;
    for (const Case& c : cases) {
        // Each pass uses its own record number, P1 to P3, as the patients of earlier passes stay
        // in the table.
        const QString recordId = QStringLiteral("P%1").arg(++number);
        insertPatient(QStringLiteral("张三"), QStringLiteral("138"), QString::fromLatin1(c.idCard), recordId, c.age);
        run.messages.clear();
        run.modalWindowsOpened.clear();
        open(recordId);
        EXPECT_EQ(run.messageTexts(), c.messages) << c.idCard;
        EXPECT_EQ(run.modalWindowsOpened.size(), c.opens ? 1 : 0) << c.idCard;
    }
}

TEST_F(AddCaseTest, ImportsTheCaseAddedLastWhateverItsVisitDate) {
    insertPatient(QStringLiteral("张三"), QStringLiteral("138"), {}, QStringLiteral("P1"));
    insertPatient(QStringLiteral("李四"), QStringLiteral("139"), {}, QStringLiteral("P2"));
    // The order of insertion and the visit dates disagree on purpose: the case added last for P1
    // has the earliest date, and the second one the latest. The case of P2 comes later still and
    // must be passed over.
    insertCase(QStringLiteral("P1"), QStringLiteral("第一次"), QStringLiteral("2024-03-01 08:00:00"));
    insertCase(QStringLiteral("P1"), QStringLiteral("第二次"), QStringLiteral("2025-01-01 08:00:00"));
    const QString longDiagnosis = QString(51, QChar(u'痛'));  // 102 GBK bytes
    insertCase(QStringLiteral("P1"), longDiagnosis, QStringLiteral("2024-02-01 08:00:00"), QStringLiteral("a'b"),
               QStringLiteral("王医生"));
    insertCase(QStringLiteral("P2"), QStringLiteral("别人的"), QStringLiteral("2024-03-02 08:00:00"));
    QString diagnosis;
    QString doctor;
    open(QStringLiteral("P1"), [&](QDialog& window) {
        diagnosis = text(window, "诊断")->toPlainText();
        doctor = window.findChild<QComboBox*>(QStringLiteral("组合框_诊疗医师"))->currentText();
    });
    // The question cuts the diagnosis to 50 characters, 100 bytes in GBK, while the form receives
    // all 51.
    EXPECT_EQ(run.messageTexts(), QStringList{importQuestion(QString(50, QChar(u'痛')), QStringLiteral("a'b"))});
    EXPECT_EQ(diagnosis, longDiagnosis);
    EXPECT_EQ(doctor, QStringLiteral("王医生"));
}

TEST_F(AddCaseTest, RefusesACaseWithOnlyTheTreatmentNumber) {
    insertPatient(QStringLiteral("张三"), QStringLiteral("138"), {}, QStringLiteral("P1"));
    open(QStringLiteral("P1"), [](QDialog& window) {
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_诊疗号"))->setText(QStringLiteral("T9"));
        // The treatment number alone does not count as a finding. The refusal is message 1, after
        // the import question, and the window stays open until it is cancelled.
        click(window, "确定添加");
        click(window, "取消");
    });
    EXPECT_EQ(run.messageTexts().value(1), QStringLiteral("请至少输入一项患者病情后在进行添加。"));
    EXPECT_EQ(rowCount(QStringLiteral("cases")), 0);
    EXPECT_TRUE(program().currentMedicalRecordId.isEmpty());
}

TEST_F(AddCaseTest, AFailedWriteKeepsTheWindowOpen) {
    ASSERT_TRUE(test::allowTriggers(program().database));
    // Makes just the insert into cases fail, while the patient can still be stored and read, so
    // the window opens normally and the error arises on saving.
    ASSERT_TRUE(test::runSql(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON cases BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    insertPatient(QStringLiteral("张三"), QStringLiteral("138"), {}, QStringLiteral("P1"));
    // Neither Rejected (0) nor Accepted (1), so the last check also fails if the script never ran.
    int result = -1;
    open(QStringLiteral("P1"), [&](QDialog& window) {
        text(window, "备注")->setPlainText(QStringLiteral("x"));
        click(window, "确定添加");
        result = window.result();
    });
    EXPECT_EQ(run.messageTexts().last(), QStringLiteral("病例数据添加失败！"));
    EXPECT_EQ(run.messages.last().icon, MessageIcon::Error);
    EXPECT_EQ(result, QDialog::Rejected);
}

}  // namespace
}  // namespace qarn
