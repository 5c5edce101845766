/*
 * Checks changing and deleting stored patients against a database seeded with two patients and
 * five cases. Changes go through the widgets of the edit window, deletions through
 * deletePatientAfterConfirmation(), and the last test ties both to buttons and a patient list. The
 * outcome is read back with SQL, next to the messages, sounds and end code that TestProgram
 * records. A question with no queued answer is accepted, so answers are queued just where a test
 * cancels.
 */
#include "support/FaultTriggers.h"
#include "patients/EditPatientWindow.h"
#include "patients/NewCaseFixture.h"
#include "patients/PatientDeletion.h"
#include "patients/PatientEditing.h"
#include "support/Seams.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace qarn {
namespace {

using test::insertCase;
using test::insertPatient;
using test::queryColumn;
using test::rowCount;

// The name in both questions is that of patient P2 in SetUp and has to change along with it.
const QString warning =
    QStringLiteral("您确定要删除患者 张三 吗？\r\n此操作将会删除该患者的全部个人信息及其全部的病例信息，且不可恢复。");
const QString secondWarning = QStringLiteral("再度确认：\r\n您确定删除患者 张三 吗？");

class EditPatientTest : public ::testing::Test {
protected:
    void SetUp() override {
        insertPatient(QStringLiteral("李四"), QStringLiteral("139"), {}, QStringLiteral("P1"));
        insertPatient(QStringLiteral("张三"), QStringLiteral("138"), QStringLiteral("110105199001011234"),
                      QStringLiteral("P2"), 30, 1);
        // The cases of P1 lie before and after those of P2, so a deletion that went by position
        // instead of by number would show. P2 gets 腰痛0, 腰痛1 and 腰痛2, and the trigger test below
        // holds back the last of them.
        insertCase(QStringLiteral("P1"), QStringLiteral("其他1"), QStringLiteral("2024-01-01 08:00:00"));
        for (int i = 0; i < 3; ++i) {
            insertCase(QStringLiteral("P2"), QStringLiteral("腰痛%1").arg(i), QStringLiteral("2024-02-01 08:00:00"));
        }
        insertCase(QStringLiteral("P1"), QStringLiteral("其他2"), QStringLiteral("2024-01-02 08:00:00"));
    }

    // Ordering by rowid gives the cases in the order they were inserted, so whole lists can be
    // compared.
    QStringList casesOf(const QString& number) {
        return queryColumn(QStringLiteral("SELECT diagnosis FROM cases WHERE medical_record_id = ? ORDER BY rowid"),
                           {number});
    }

    // Built before SetUp runs, which needs program() for its inserts.
    test::TestProgram run;
};

TEST_F(EditPatientTest, ShowsThePatientAndStoresTheChangesUnderTheSameNumber) {
    EditPatientWindow window(program(), QStringLiteral("P2"));
    ASSERT_TRUE(window.isReady());
    auto* name = window.findChild<QLineEdit*>(QStringLiteral("编辑框_姓名"));
    auto* age = window.findChild<QComboBox*>(QStringLiteral("组合框_年龄"));
    EXPECT_EQ(name->text(), QStringLiteral("张三"));
    EXPECT_EQ(age->currentText(), QStringLiteral("30"));
    EXPECT_EQ(window.findChild<QComboBox*>(QStringLiteral("组合框_性别"))->currentText(), QStringLiteral("女"));
    EXPECT_EQ(window.findChild<QComboBox*>(QStringLiteral("组合框_婚姻状况"))->currentText(), QStringLiteral("已婚"));
    // Name and address change and the rest is left alone. The apostrophe in the address would end
    // an SQL string early if the value were pasted into the statement.
    name->setText(QStringLiteral("张三丰"));
    window.findChild<QLineEdit*>(QStringLiteral("编辑框_家庭住址"))->setText(QStringLiteral("上海'路"));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("按钮_确定修改")), Qt::LeftButton);
    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("患者基本信息修改成功！")});
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // One joined row shows changed and kept values together: full_section must still be the seeded
    // 腰痛.
    EXPECT_EQ(queryColumn(QStringLiteral("SELECT name || '|' || age || '|' || address || '|' || full_section "
                                         "FROM patient_info WHERE medical_record_id = 'P2'")),
              QStringList{QStringLiteral("张三丰|30|上海'路|腰痛")});
    // Cases are tied to a patient by the number alone, so they would be cut off if saving gave out
    // a new one.
    EXPECT_EQ(casesOf(QStringLiteral("P2")).size(), 3);
}

TEST_F(EditPatientTest, AMissingPatientEndsTheProgram) {
    // With no row for the number, the constructor itself reports the failed jump and ends the
    // program with code 0. isReady() stays false to tell the caller.
    EditPatientWindow window(program(), QStringLiteral("GONE"));
    EXPECT_FALSE(window.isReady());
    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("无法跳到记录号。")});
    EXPECT_EQ(run.programEndCode, 0);
}

TEST_F(EditPatientTest, DeletionRemovesExactlyThePatientAndItsCases) {
    // Both questions are accepted here. The warning comes before the confirmation, and both are
    // marked as destroying data.
    EXPECT_TRUE(deletePatientAfterConfirmation(program(), QStringLiteral("P2")));
    EXPECT_EQ(run.messageTexts(), (QStringList{warning, secondWarning, QStringLiteral("删除成功！")}));
    EXPECT_EQ(run.messages.value(0).title, QStringLiteral("删除警告！"));
    EXPECT_EQ(run.messages.value(1).title, QStringLiteral("删除确认！"));
    EXPECT_TRUE(run.messages.value(0).destroysData && run.messages.value(1).destroysData);
    // value(0) gives an empty string when no sound was played, so the check fails instead of
    // reading past the end.
    EXPECT_TRUE(run.soundsPlayed.value(0).endsWith(QStringLiteral("/音效/删除成功.WAV")));
    EXPECT_EQ(queryColumn(QStringLiteral("SELECT medical_record_id FROM patient_info")),
              QStringList{QStringLiteral("P1")});
    EXPECT_TRUE(casesOf(QStringLiteral("P2")).isEmpty());
    EXPECT_EQ(casesOf(QStringLiteral("P1")), (QStringList{QStringLiteral("其他1"), QStringLiteral("其他2")}));
}

TEST_F(EditPatientTest, CancelAtEitherQuestionKeepsEverything) {
    // The counter says which question is cancelled, so cancelled + 1 questions are shown: one in
    // the first pass, two in the second. Answers are used in order, so Ok has to be queued first
    // to get to the second question.
    for (int cancelled = 0; cancelled < 2; ++cancelled) {
        run.messages.clear();
        if (cancelled == 0) run.answer({MessageAnswer::Cancel});
        if (cancelled == 1) run.answer({MessageAnswer::Ok, MessageAnswer::Cancel});
        EXPECT_FALSE(deletePatientAfterConfirmation(program(), QStringLiteral("P2")));
        EXPECT_EQ(run.messages.size(), cancelled + 1);
        EXPECT_EQ(rowCount(QStringLiteral("patient_info")), 2);
        EXPECT_EQ(rowCount(QStringLiteral("cases")), 5);
    }
}

TEST_F(EditPatientTest, AFailingCaseDeletionKeepsThePatientAndAllCases) {
    ASSERT_TRUE(test::allowTriggers(program().database));
    // The trigger refuses one of the three cases of P2, so cases of the same patient may already
    // be gone when the deletion fails, and they have to come back. allowTriggers() goes first so
    // that the trigger can take effect.
    ASSERT_TRUE(
        test::runSql(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON cases WHEN OLD.diagnosis = '腰痛2' "
                                    "BEGIN SELECT RAISE(ABORT, 'kept'); END")));
    EXPECT_FALSE(deletePatientAfterConfirmation(program(), QStringLiteral("P2")));
    // The two questions come before the error, which is why the last message is looked at.
    EXPECT_EQ(run.messageTexts().last(), QStringLiteral("患者病例数据删除失败。"));
    EXPECT_EQ(run.messages.last().icon, MessageIcon::Error);
    EXPECT_EQ(rowCount(QStringLiteral("patient_info")), 2);
    EXPECT_EQ(casesOf(QStringLiteral("P2")).size(), 3);
    // The transaction was closed: a later change can begin its own.
    EXPECT_TRUE(program().database.begin());
    EXPECT_TRUE(program().database.rollback());
}

TEST_F(EditPatientTest, MainWindowButtonsAskForASelectedRowFirst) {
    QMainWindow mainWindow;
    auto* list = new QTableView(&mainWindow);
    list->setObjectName(QStringLiteral("列表框_患者信息"));
    auto* model = new QStandardItemModel(0, 5, list);
    // The record number sits in the fourth column, index 3, and is what leads from the selected
    // row to P2.
    model->appendRow({new QStandardItem(QStringLiteral("张三")), new QStandardItem(QStringLiteral("女")),
                      new QStandardItem(QStringLiteral("138")), new QStandardItem(QStringLiteral("P2")),
                      new QStandardItem(QStringLiteral("腰痛"))});
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    mainWindow.setCentralWidget(list);
    QPushButton* buttons[4];
    const char16_t* names[4] = {u"按钮_增加病例记录", u"按钮_修改患者基本信息", u"按钮_删除患者", u"按钮_新建病例"};
    for (int i = 0; i < 4; ++i) {
        buttons[i] = new QPushButton(&mainWindow);
        buttons[i]->setObjectName(QString::fromUtf16(names[i]));
    }
    // The order in the braces is not that of the array: after the list comes 新建病例, buttons[3], and
    // then the other three in array order. All four have the same type, so a mix-up would still
    // compile.
    attachPatientEditing(program(), {list, buttons[3], buttons[0], buttons[1], buttons[2]});
    // With nothing selected, each of these three buttons gives its own message.
    for (int i = 0; i < 3; ++i) buttons[i]->click();
    EXPECT_EQ(run.messageTexts(),
              (QStringList{QStringLiteral("请在列表中选择患者。"), QStringLiteral("请选择您要修改的患者。"),
                           QStringLiteral("请在列表中选择您要删除的患者。")}));

    run.messages.clear();
    list->selectRow(0);
    // Plays the user in the modal window. The button has to be clicked before returning, as it
    // sets the result that is handed back.
    run.onModal = [](QDialog& window) {
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_职业"))->setText(QStringLiteral("医生"));
        window.findChild<QPushButton*>(QStringLiteral("按钮_确定修改"))->click();
        return window.result();
    };
    buttons[1]->click();
    EXPECT_EQ(run.modalWindowsOpened, QStringList{QStringLiteral("EditPatientWindow")});
    EXPECT_EQ(program().currentMedicalRecordId, QStringLiteral("P2"));
    EXPECT_EQ(queryColumn(QStringLiteral("SELECT occupation FROM patient_info WHERE medical_record_id = 'P2'")),
              QStringList{QStringLiteral("医生")});
    // Two patients were seeded and both questions are accepted, so one is left.
    buttons[2]->click();
    EXPECT_EQ(rowCount(QStringLiteral("patient_info")), 1);
}

}  // namespace
}  // namespace qarn
