/*
 * Plays the user in the phrase picker with simulated mouse and key events, both on the picker
 * alone and through the text fields that open it. A test stores phrases by SQL, gives
 * `run.onModal` a function that acts inside the dialog and returns its result, then sends the
 * event that opens the picker. The hook has to be set before that event, because the whole dialog
 * is played out while the event is handled. What the field holds afterwards shows whether the
 * picked text came back. Tests that construct the picker themselves skip the hook and look at its
 * controls directly.
 */
#include "patients/EditPatientWindow.h"
#include "patients/NewCaseWindow.h"
#include "phrases/PhraseFixture.h"
#include "phrases/PhraseOpeners.h"
#include "phrases/PhrasePickerWindow.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

namespace qarn::test {
namespace {

class PhrasePickerTest : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, so the windows, messages and sounds recorded
    // here belong to one test alone.
    TestProgram run;
};

// What a doctor does in the picker: gather the first phrase, which stands selected, with Enter and
// the second with a double click, then confirm.
int gatherTwoAndConfirm(QDialog& window) {
    // Shown first, because doubleClickRow aims at the row's rectangle and needs a view that has
    // been laid out.
    window.show();
    auto* list = find<QListView>(window, u"列表框_短语");
    QTest::keyClick(list, Qt::Key_Return);
    doubleClickRow(*list, 1);
    QTest::mouseClick(find<QPushButton>(window, u"按钮_确定"), Qt::LeftButton);
    return window.result();
}

// Category 1 draws on chief_complaint_phrases. The field starts with 患者 and gains 头痛 and 三天 in the
// order they were gathered, which gives 患者头痛三天: the old text stays in front and nothing is put
// between the parts.
TEST_F(PhrasePickerTest, GatheredPhrasesAreAppendedToTheFieldWithoutSeparators) {
    storePhrase(QStringLiteral("chief_complaint_phrases"), 0, QStringLiteral("头痛"));
    storePhrase(QStringLiteral("chief_complaint_phrases"), 0, QStringLiteral("三天"));
    QTextEdit field;
    field.setPlainText(QStringLiteral("患者"));
    installPhrasePicker(program(), field, 1);
    run.onModal = gatherTwoAndConfirm;

    // A QTextEdit is a scroll area and receives mouse events on its viewport, so the click goes
    // there and not to the field itself.
    QTest::mouseClick(field.viewport(), Qt::RightButton);

    EXPECT_EQ(run.modalWindowsOpened, QStringList{QStringLiteral("PhrasePickerWindow")});
    EXPECT_EQ(field.toPlainText(), QStringLiteral("患者头痛三天"));
    // An assertion that ends the test, since the next line reads index 1 and would run past a
    // shorter list.
    ASSERT_EQ(run.soundsPlayed.size(), 2);
    EXPECT_TRUE(run.soundsPlayed[1].endsWith(QStringLiteral("添加成功.WAV")));
    EXPECT_TRUE(run.messages.isEmpty());
}

// One phrase is gathered before closing, and the check inside the hook proves that it reached the
// picker's own edit box. The unchanged field therefore comes from closing without confirming, not
// from an empty selection.
TEST_F(PhrasePickerTest, ClosingWithTheCloseBoxChangesNothing) {
    storePhrase(QStringLiteral("diagnosis_phrases"), 0, QStringLiteral("颈椎病"));
    QTextEdit field;
    field.setPlainText(QStringLiteral("原有"));
    installPhrasePicker(program(), field, 5);
    run.onModal = [](QDialog& window) {
        window.show();
        auto* list = find<QListView>(window, u"列表框_短语");
        doubleClickRow(*list, 0);
        EXPECT_EQ(find<QTextEdit>(window, u"编辑框_内容")->toPlainText(), QStringLiteral("颈椎病"));
        window.close();
        return window.result();
    };
    // Keys go to the field itself, unlike the right click, which is sent to the viewport.
    QTest::keyClick(&field, Qt::Key_Menu);
    EXPECT_EQ(run.modalWindowsOpened.size(), 1);
    EXPECT_EQ(field.toPlainText(), QStringLiteral("原有"));

    // The context-menu key with Ctrl held is an ordinary key.
    QTest::keyClick(&field, Qt::Key_Menu, Qt::ControlModifier);
    // Still 1 from the first opening; a second picker would make it 2.
    EXPECT_EQ(run.modalWindowsOpened.size(), 1);
}

// The first body part is chosen on opening; every part lists exactly its own phrases, in record order.
TEST_F(PhrasePickerTest, EachBodyPartListsExactlyItsPhrases) {
    const QString table = QStringLiteral("physical_exam_phrases");
    for (int round = 0; round < 2; ++round) {
        // Location 0 comes twice in each round, so its list must read 0-0, 0-0, 0-1, 0-1: equal
        // phrases are kept apart and not merged. Location 4 is left out, so that one part has an
        // empty list.
        for (int location : {6, 0, 3, 1, 2, 5, 0})
            storePhrase(table, location, QStringLiteral("%1-%2").arg(location).arg(round));
    }
    // Two rows that no part may show. Location 9 matches none of the parts 0 to 6, and the second
    // row sits in another table under location 4, where the expected list is empty and a stray row
    // would stand out.
    storePhrase(table, 9, QStringLiteral("无部位"));
    storePhrase(QStringLiteral("chief_complaint_phrases"), 4, QStringLiteral("别的表"));

    PhrasePickerWindow window(program(), 3);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("快捷短语-体格检查"));
    auto* tree = find<QTreeWidget>(window, u"树型框_部位");
    auto* list = find<QListView>(window, u"列表框_短语");
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    const QStringList expected[] = {{"0-0", "0-0", "0-1", "0-1"},
                                    {"1-0", "1-1"},
                                    {"2-0", "2-1"},
                                    {"3-0", "3-1"},
                                    {},
                                    {"5-0", "5-1"},
                                    {"6-0", "6-1"}};
    EXPECT_EQ(listTexts(*list), expected[0]);
    // Runs downwards because part 0 is already current: each step, including the last one back to
    // 0, is then a real change of the current item.
    for (int location = 6; location >= 0; --location) {
        tree->setCurrentItem(tree->topLevelItem(location));
        EXPECT_EQ(tree->currentItem()->text(0), bodyPartName(location));
        EXPECT_EQ(listTexts(*list), expected[location]) << location;
    }
}

// For addresses a double click is the whole choice: it takes the row, accepts the dialog and hides
// it, with no gathering and no confirm button. The picked text can still be read after the window
// has closed.
TEST_F(PhrasePickerTest, AnAddressIsPickedAtOnceAndNothingElseCanBeUsed) {
    storeAddress(QStringLiteral("北京市朝阳区"));
    storeAddress(QStringLiteral("上海市浦东新区"));
    PhrasePickerWindow window(program(), addressPhraseCategory);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("快捷短语-地址"));
    auto* list = find<QListView>(window, u"列表框_短语");
    EXPECT_EQ(listTexts(*list), QStringList({"北京市朝阳区", "上海市浦东新区"}));
    EXPECT_EQ(list->selectionModel()->selectedRows().value(0).row(), 0);
    EXPECT_FALSE(find<QTreeWidget>(window, u"树型框_部位")->isEnabled());
    EXPECT_FALSE(find<QTextEdit>(window, u"编辑框_内容")->isEnabled());
    // isHidden() reports an explicit hide even before the window is shown, whereas isVisible()
    // would be false for every child at this point.
    EXPECT_TRUE(find<QPushButton>(window, u"按钮_确定")->isHidden());

    window.show();
    doubleClickRow(*list, 1);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.pickedText(), QStringLiteral("上海市浦东新区"));
    EXPECT_EQ(run.soundsPlayed.size(), 1);
}

TEST_F(PhrasePickerTest, EditPatientWindowStillSavesAfterAnAddressWasPicked) {
    Patient patient;
    patient.name = QStringLiteral("张三");
    patient.address = QStringLiteral("北京");
    patient.medicalRecordId = QStringLiteral("P1");
    ASSERT_TRUE(seedPatient(program().database, patient));
    storeAddress(QStringLiteral("朝阳区"));
    EditPatientWindow window(program(), QStringLiteral("P1"));
    ASSERT_TRUE(window.isReady());
    // No confirm click is needed here, since the double click on an address already accepts the
    // picker.
    run.onModal = [](QDialog& picker) {
        picker.show();
        doubleClickRow(*find<QListView>(picker, u"列表框_短语"), 0);
        return picker.result();
    };
    // A QLineEdit has no viewport, so it takes the click directly.
    QTest::mouseClick(find<QLineEdit>(window, u"编辑框_家庭住址"), Qt::RightButton);
    EXPECT_EQ(find<QLineEdit>(window, u"编辑框_家庭住址")->text(), QStringLiteral("北京朝阳区"));

    QTest::mouseClick(find<QPushButton>(window, u"按钮_确定修改"), Qt::LeftButton);
    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("患者基本信息修改成功！")});
    // The query has no filter: comparing with a one-element list also proves that saving changed
    // the seeded row and added no second one.
    EXPECT_EQ(column(QStringLiteral("SELECT address FROM patient_info")), QStringList{QStringLiteral("北京朝阳区")});
}

TEST_F(PhrasePickerTest, ARightClickInTheChiefComplaintOfANewCaseOpensItsPicker) {
    seedDoctor(program().database, QStringLiteral("李医生"));
    storePhrase(QStringLiteral("chief_complaint_phrases"), 0, QStringLiteral("头晕"));
    storePhrase(QStringLiteral("chief_complaint_phrases"), 0, QStringLiteral("两周"));
    NewCaseWindow window(program());
    // Copied out inside the hook because the picker can only be inspected while it is open; the
    // title tells which category the field asked for.
    QString title;
    run.onModal = [&title](QDialog& picker) {
        title = picker.windowTitle();
        return gatherTwoAndConfirm(picker);
    };
    auto* chiefComplaint = find<QTextEdit>(window, u"编辑框_主诉");
    QTest::mouseClick(chiefComplaint->viewport(), Qt::RightButton);
    EXPECT_EQ(title, QStringLiteral("快捷短语-主诉"));
    EXPECT_EQ(chiefComplaint->toPlainText(), QStringLiteral("头晕两周"));
}

// Category 10 is turned down before a dialog opens: the caller gets nullopt, the user gets one
// error message, and the list of modal windows stays empty.
TEST_F(PhrasePickerTest, AnUnknownCategoryIsReportedAndPicksNothing) {
    EXPECT_EQ(openPhrasePickerWindow(program(), 10), std::nullopt);
    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("传参错误")});
    EXPECT_EQ(run.messages.value(0).title, QStringLiteral("信息："));
    EXPECT_EQ(run.messages.value(0).icon, MessageIcon::Error);
    EXPECT_TRUE(run.modalWindowsOpened.isEmpty());
}

}  // namespace
}  // namespace qarn::test
