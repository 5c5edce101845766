/*
 * Sets two stores on one database against each other: an edit window keeps what it read when it
 * was opened, the second store then changes or deletes the same records, and the window's save
 * button is pressed. The order is what makes the conflict, so each window is built before the
 * other store writes. The outcome is read in three places: the messages collected by the test
 * program, the fields of the window, and the record as the second store reads it back.
 */
#include "app/ProgramValues.h"
#include "cases/EditCaseWindow.h"
#include "patients/EditPatientWindow.h"
#include "server/PgRecordStore.h"
#include "support/SamplePatient.h"
#include "support/Seams.h"
#include "support/ServerDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace qarn {
namespace {

const QString changedText = QStringLiteral("该记录已被其他电脑修改，已显示最新内容，请重新修改后保存。");
const QString deletedText = QStringLiteral("该记录已被其他电脑删除。");

// This program on the tests' server, and a second workstation on the same database.
class EditConflictWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ready()) << server.error().toStdString();
        program().useStore(std::make_unique<PgRecordStore>(server.connect(), &program().events));
        ASSERT_TRUE(program().store().createMissingTables());
        // Unlike the program's store, this one is given no RecordEvents, as a second computer
        // would not share this program's object.
        other = std::make_unique<PgRecordStore>(server.connect());
        Patient patient = test::samplePatient();
        ASSERT_TRUE(program().store().addPatientWithFirstCase(patient, test::sampleVisit()).ok());
        number = patient.medicalRecordId;
        // The patient was added with one case, so the front visit is the case that the tests edit.
        key = other->patientVisits(number)->front().key;
    }

    // The other workstation changes the case's diagnosis and the patient's address.
    void changeOnOtherWorkstation() {
        // Both records are read afresh through the second store before they are changed, so these
        // writes start from the current content and are accepted. The one change serves the case
        // test and the patient test alike.
        CaseRecord visit = *other->findCase(key);
        visit.texts[diagnosisText] = QStringLiteral("另一台的诊断");
        ASSERT_TRUE(other->editCase(key, visit));
        Patient patient = *other->findPatient(number);
        patient.address = QStringLiteral("另一台的地址");
        ASSERT_EQ(other->updatePatient(number, patient).outcome, PatientUpdate::Done);
    }

    test::TestProgram testProgram;
    test::ServerDatabase server;
    std::unique_ptr<PgRecordStore> other;
    QString number;
    RecordKey key = 0;
};

TEST_F(EditConflictWindowTest, CaseChangedElsewhereIsShownFreshAndNothingIsOverwritten) {
    EditCaseWindow window(program(), number, key);
    auto* diagnosis = window.findChild<QTextEdit*>(QStringLiteral("编辑框_诊断"));
    auto* save = window.findChild<QPushButton*>(QStringLiteral("按钮_确定添加"));
    changeOnOtherWorkstation();

    // Typed after the other store's write, so the window holds both an outdated record and an
    // unsaved local text when save is pressed.
    diagnosis->setPlainText(QStringLiteral("本机的诊断"));
    save->click();
    // The whole list is compared: one message, and no success message beside it.
    ASSERT_EQ(testProgram.messageTexts(), QStringList{changedText});
    EXPECT_EQ(diagnosis->toPlainText(), QStringLiteral("另一台的诊断"));
    EXPECT_EQ(other->findCase(key)->texts[diagnosisText], QStringLiteral("另一台的诊断"));

    // Changed again on the fresh case, the save goes through.
    diagnosis->setPlainText(QStringLiteral("另一台的诊断；本机补充"));
    // The refused save loaded the other store's version into the window, so this second save
    // starts from what is stored now. Without that reload it would be refused again.
    save->click();
    // The conflict message of the first save is still in the list, so the last entry is the one
    // looked at.
    EXPECT_EQ(testProgram.messageTexts().last(), QStringLiteral("病例修改成功！"));
    EXPECT_EQ(other->findCase(key)->texts[diagnosisText], QStringLiteral("另一台的诊断；本机补充"));
}

TEST_F(EditConflictWindowTest, PatientChangedElsewhereIsShownFreshAndNothingIsOverwritten) {
    EditPatientWindow window(program(), number);
    ASSERT_TRUE(window.isReady());
    auto* address = window.findChild<QLineEdit*>(QStringLiteral("编辑框_家庭住址"));
    changeOnOtherWorkstation();

    address->setText(QStringLiteral("本机的地址"));
    window.findChild<QPushButton*>(QStringLiteral("按钮_确定修改"))->click();
    ASSERT_EQ(testProgram.messageTexts(), QStringList{changedText});
    EXPECT_EQ(address->text(), QStringLiteral("另一台的地址"));
    EXPECT_EQ(other->findPatient(number)->address, QStringLiteral("另一台的地址"));
    EXPECT_FALSE(testProgram.programEndCode);
}

TEST_F(EditConflictWindowTest, RecordDeletedElsewhereIsSaidAndTheWindowCloses) {
    EditCaseWindow caseWindow(program(), number, key);
    EditPatientWindow patientWindow(program(), number);
    ASSERT_TRUE(other->findPatient(number));
    // Both windows are already open here, so each learns of the deletion from its own save.
    ASSERT_TRUE(other->deletePatientWithCases(number).ok());

    caseWindow.findChild<QPushButton*>(QStringLiteral("按钮_确定添加"))->click();
    patientWindow.findChild<QPushButton*>(QStringLiteral("按钮_确定修改"))->click();
    // One message from each window, the case window's first.
    EXPECT_EQ(testProgram.messageTexts(), QStringList({deletedText, deletedText}));
    EXPECT_EQ(caseWindow.result(), QDialog::Rejected);
    EXPECT_EQ(patientWindow.result(), QDialog::Rejected);
    EXPECT_FALSE(testProgram.programEndCode);
    // A failed read counts as "exists" through valueOr(true), so it cannot pass for a deletion.
    // This also shows that neither save put the patient back.
    EXPECT_FALSE(other->medicalRecordIdExists(number).valueOr(true));
}

}  // namespace
}  // namespace qarn
