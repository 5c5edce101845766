/*
 * Fills in and saves a new case window as a user would and checks the patient and case rows,
 * messages, sounds and dialog result that follow. openWindow() waits for the delayed preparation,
 * while tests of what the constructor already sets up make the window directly. TestProgram
 * supplies a fixed clock, on which the expected dates and record numbers rest, as well as random
 * numbers and queued answers; a question without a queued answer is accepted. Doctors and settings
 * are stored before the window that shows them is made.
 */
#include "support/FaultTriggers.h"
#include "datastore/SettingsKeys.h"
#include "patients/NewCaseFixture.h"
#include "patients/NewCaseWindow.h"
#include "support/Seams.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTextEdit>

namespace qarn {
namespace {

using test::insertPatient;
using test::queryColumn;
using test::rowCount;

class NewCaseWindowTest : public ::testing::Test {
protected:
    // Both doctors have to be stored before a window fills its list. The first one is preselected
    // and so is the one saved with a case.
    void SetUp() override {
        test::insertDoctor(QStringLiteral("李医生"));
        test::insertDoctor(QStringLiteral("王医生"));
    }

    // A window whose 300 ms preparation has run.
    std::unique_ptr<NewCaseWindow> openWindow() {
        // qWaitFor keeps the event loop running so that the timer can fire, and returns as soon as
        // the window is prepared. The 5000 ms are just an upper limit.
        auto window = std::make_unique<NewCaseWindow>(program());
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isPrepared(); }, 5000));
        return window;
    }

    template <typename T>
    T* control(QWidget& window, const char16_t* name) {
        // Takes the window as an argument, since some tests make several. A missing control is
        // reported by name, as the null result alone would not tell which one it was.
        T* found = window.findChild<T*>(QString::fromUtf16(name));
        EXPECT_NE(found, nullptr) << QString::fromUtf16(name).toStdString();
        return found;
    }

    // Diagnosis and chief complaint are filled too, so that a refusal comes down to the name or
    // the telephone number. No box loses the focus here, so the identity number does not change
    // the age.
    void fill(QWidget& window, const QString& name, const QString& phone, const QString& idCard = {}) {
        control<QLineEdit>(window, u"编辑框_姓名")->setText(name);
        control<QLineEdit>(window, u"编辑框_手机号")->setText(phone);
        control<QLineEdit>(window, u"编辑框_身份证号")->setText(idCard);
        control<QTextEdit>(window, u"编辑框_诊断")->setPlainText(QStringLiteral("腰椎间盘突出"));
        control<QTextEdit>(window, u"编辑框_主诉")->setPlainText(QStringLiteral("腰痛三天"));
    }

    void click(QWidget& window, const char16_t* button) {
        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
    }

    test::TestProgram run;
};

TEST_F(NewCaseWindowTest, StartsWithTheDesignedListsAndValues) {
    auto window = openWindow();
    auto* age = control<QComboBox>(*window, u"组合框_年龄");
    EXPECT_EQ(age->count(), 151);
    EXPECT_EQ(age->currentText(), QStringLiteral("30"));
    auto* nation = control<QComboBox>(*window, u"组合框_民族");
    // The list has 57 entries because 朝鲜族 stands in it twice, at index 13 and again at the end,
    // index 56.
    ASSERT_EQ(nation->count(), 57);
    EXPECT_EQ(nation->currentText(), QStringLiteral("汉族"));
    EXPECT_EQ(nation->itemText(13), QStringLiteral("朝鲜族"));
    EXPECT_EQ(nation->itemText(56), QStringLiteral("朝鲜族"));
    EXPECT_EQ(nation->itemText(55), QStringLiteral("珞巴族"));
    EXPECT_EQ(control<QComboBox>(*window, u"组合框_性别")->currentText(), QStringLiteral("男"));
    EXPECT_EQ(control<QComboBox>(*window, u"组合框_婚姻状况")->currentText(), QStringLiteral("已婚"));
    // Date and time come from the fixed clock, 5 March 2024 at 9:07, and are shown without leading
    // zeros.
    EXPECT_EQ(control<QLineEdit>(*window, u"编辑框_就诊日期")->text(), QStringLiteral("2024年3月5日"));
    EXPECT_EQ(control<QComboBox>(*window, u"组合框_小时")->currentText(), QStringLiteral("9"));
    EXPECT_EQ(control<QComboBox>(*window, u"组合框_分钟")->currentText(), QStringLiteral("7"));
    EXPECT_EQ(control<QComboBox>(*window, u"组合框_分钟")->count(), 60);
    auto* doctor = control<QComboBox>(*window, u"组合框_诊疗医师");
    EXPECT_EQ(doctor->count(), 2);
    EXPECT_EQ(doctor->currentText(), QStringLiteral("李医生"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("新建病例"));
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // An underscore marks the program's own controls. Qt's internal children can have one too
        // but begin with qt_, so they are left out. The others need a name that screen readers can
        // speak.
        if (child->objectName().contains(u'_') && !child->objectName().startsWith(u"qt_")) {
            EXPECT_FALSE(child->accessibleName().isEmpty()) << child->objectName().toStdString();
        }
    }
}

TEST_F(NewCaseWindowTest, PrintSettingDecidesWhichButtonsShow) {
    Settings settings = program().settings();
    for (const auto& [value, shown] : {std::pair{QStringLiteral("0"), false}, std::pair{QStringLiteral("1"), true}}) {
        // Each pass writes the settings and then makes a new window. There is no wait for the
        // preparation, so the constructor alone has to act on them.
        settings.write(settingkeys::printSection, settingkeys::showPrintButtons, value);
        settings.write(settingkeys::printSection, settingkeys::department, QStringLiteral("内科"));
        NewCaseWindow window(program());
        // isHidden() is asked and not isVisible(), because the window itself is not shown and its
        // children would all count as invisible.
        EXPECT_EQ(!control<QPushButton>(window, u"按钮_保存并打印病例")->isHidden(), shown);
        EXPECT_EQ(!control<QPushButton>(window, u"按钮_保存并打印处置单")->isHidden(), shown);
        EXPECT_EQ(!control<QComboBox>(window, u"组合框_科室")->isHidden(), shown);
        for (const char16_t* always : {u"按钮_确定添加", u"按钮_取消", u"按钮_导入病例模板"}) {
            EXPECT_FALSE(control<QPushButton>(window, always)->isHidden());
        }
        if (shown) {
            EXPECT_EQ(control<QComboBox>(window, u"组合框_科室")->currentText(), QStringLiteral("内科"));
        }
    }
}

// The name holds 20 GBK bytes; a character outside GBK counts as its four GB18030 bytes.
TEST_F(NewCaseWindowTest, TheNameIsCutToTwentyGbkBytesAsItIsTyped) {
    NewCaseWindow window(program());
    // Twelve 张 at two bytes each are cut to ten, 20 bytes. 张 and four emoji make 2 + 16 = 18, and
    // a fifth would make 22. Five 𠀀 at four bytes fill the 20 exactly. A character is kept or
    // dropped whole, even if that leaves bytes unused.
    const struct {
        QString typed;
        QString kept;
    } cases[] = {
        {QString(QStringLiteral("张")).repeated(12), QString(QStringLiteral("张")).repeated(10)},
        {QStringLiteral("张") + QString(QStringLiteral("😀")).repeated(6), QStringLiteral("张") + QString(QStringLiteral("😀")).repeated(4)},
        {QString(QStringLiteral("𠀀")).repeated(18), QString(QStringLiteral("𠀀")).repeated(5)},
    };
    auto* name = control<QLineEdit>(window, u"编辑框_姓名");
    for (const auto& c : cases) {
        name->clear();
        // Key by key, as a user or an input method types; a character beyond the BMP comes whole.
        for (qsizetype i = 0; i < c.typed.size(); ++i) {
            // A high surrogate begins a pair, which goes out as one key text of two units. The
            // loop's own step covers one unit, so width - 1 is added after sending.
            const qsizetype width = c.typed.at(i).isHighSurrogate() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, c.typed.mid(i, width), Qt::NoModifier);
            i += width - 1;
        }
        EXPECT_EQ(name->text(), c.kept) << c.typed.toStdString();
    }
}

TEST_F(NewCaseWindowTest, AgeFollowsTheIdCardNumberWhenItHoldsABirthYear) {
    auto window = openWindow();
    auto* idCard = control<QLineEdit>(*window, u"编辑框_身份证号");
    auto* age = control<QComboBox>(*window, u"组合框_年龄");
    // Neither text holds a four-digit birth year: the first is the 15-digit form with a two-digit
    // year, the second has 18 characters but no digits. The age has to keep its preset 30.
    for (const QString& unusable : {QStringLiteral("110105900101123"), QStringLiteral("abcdefghijklmnopqr")}) {
        idCard->setText(unusable);
        test::leaveBox(idCard);
        EXPECT_EQ(age->currentText(), QStringLiteral("30"));
    }
    // The seventh to fourteenth digits are 19900101, and someone born on 1 January 1990 is 34 on
    // the fixed date in March 2024.
    idCard->setText(QStringLiteral("110105199001011234"));
    // The age is worked out when the box loses the focus, so setting the text is not enough.
    test::leaveBox(idCard);
    EXPECT_EQ(age->currentText(), QStringLiteral("34"));
}

TEST_F(NewCaseWindowTest, RefusesAnEmptyNameOrTelephoneNumber) {
    auto window = openWindow();
    // One of the two values is missing in each pass, and either is enough for a refusal.
    for (const auto& [name, phone] :
         {std::pair{QString(), QStringLiteral("138")}, std::pair{QStringLiteral("张三"), QString()}}) {
        run.messages.clear();
        fill(*window, name, phone);
        click(*window, u"按钮_确定添加");
        ASSERT_EQ(run.messages.size(), 1);
        EXPECT_EQ(run.messages[0].text, QStringLiteral("患者姓名或手机号不可为空，请输入。"));
        EXPECT_EQ(run.messages[0].title, QStringLiteral("错误"));
    }
    EXPECT_EQ(rowCount(QStringLiteral("patient_info")), 0);
    // 0 shows that the dialog was not accepted by either refusal.
    EXPECT_EQ(window->result(), 0);
}

TEST_F(NewCaseWindowTest, SavesANewPatientWithTheFirstCaseInOneGo) {
    // Fixes the random end of the record number. Date and time without leading zeros are followed
    // by a 3 and this value, so 4567 gives 2024-3-5-9-7-34567.
    run.setRandom({4567});
    auto window = openWindow();
    fill(*window, QStringLiteral("张三"), QStringLiteral("13800000000"), QStringLiteral("110105199001011234"));
    control<QComboBox>(*window, u"组合框_性别")->setCurrentIndex(1);
    click(*window, u"按钮_确定添加");
    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("患者病例添加成功！")});
    EXPECT_EQ(run.messages.value(0).title, QStringLiteral("恭喜"));
    ASSERT_EQ(run.soundsPlayed.size(), 1);
    EXPECT_TRUE(run.soundsPlayed[0].endsWith(QStringLiteral("/音效/添加成功.WAV")));
    EXPECT_EQ(window->result(), QDialog::Accepted);
    // The age is still 30 although the identity number holds 1990, as its box was filled without
    // losing the focus. The diagnosis also goes into the patient's full_section.
    EXPECT_EQ(queryColumn(QStringLiteral("SELECT name || '|' || gender || '|' || age || '|' || nation || '|' || "
                                         "marital_status || '|' || medical_record_id || '|' || full_section "
                                         "FROM patient_info")),
              QStringList{QStringLiteral("张三|1|30|汉族|1|2024-3-5-9-7-34567|腰椎间盘突出")});
    // The visit date has leading zeros and seconds, unlike the record number built from the same
    // moment. Both tables have to hold the same number, as it ties the case to the patient.
    EXPECT_EQ(queryColumn(QStringLiteral("SELECT visit_date || '|' || medical_record_id || '|' || age || '|' || "
                                         "doctor || '|' || chief_complaint FROM cases")),
              QStringList{QStringLiteral("2024-03-05 09:07:00|2024-3-5-9-7-34567|30|李医生|腰痛三天")});
}

TEST_F(NewCaseWindowTest, ExistingPatientGetsTheCaseOnYesAndATwinOnNo) {
    // Has the name and telephone number that are typed below, which makes the window ask.
    insertPatient(QStringLiteral("张三"), QStringLiteral("13800000000"), {}, QStringLiteral("OLD"));
    const QString question = QStringLiteral(
        "该患者已存在。\r\n点击 “是” 将病例内容增加至原有患者。\r\n点击 “否” 新建患者并添加病例到新患者。");
    {
        auto window = openWindow();
        fill(*window, QStringLiteral("张三"), QStringLiteral("13800000000"));
        run.answer({MessageAnswer::Yes});
        click(*window, u"按钮_确定添加");
        EXPECT_EQ(run.messageTexts(), (QStringList{question, QStringLiteral("患者 张三 病例增加成功！")}));
        EXPECT_EQ(rowCount(QStringLiteral("patient_info")), 1);
        // The case takes the number of the stored patient, and no second patient is written.
        EXPECT_EQ(queryColumn(QStringLiteral("SELECT medical_record_id FROM cases")),
                  QStringList{QStringLiteral("OLD")});
    }
    run.messages.clear();
    // In this half a new patient needs a number. The 3 and 777 give 3777, so the random part is
    // not padded to a fixed width.
    run.setRandom({777});
    auto window = openWindow();
    fill(*window, QStringLiteral("张三"), QStringLiteral("13800000000"));
    run.answer({MessageAnswer::No});
    click(*window, u"按钮_确定添加");
    EXPECT_EQ(run.messageTexts(), (QStringList{question, QStringLiteral("患者病例添加成功！")}));
    EXPECT_EQ(queryColumn(QStringLiteral("SELECT medical_record_id FROM patient_info ORDER BY rowid")),
              (QStringList{QStringLiteral("OLD"), QStringLiteral("2024-3-5-9-7-3777")}));
    // The first case is left from the Yes half. The second has to go to the twin and not to the
    // older patient of the same name.
    EXPECT_EQ(queryColumn(QStringLiteral("SELECT medical_record_id FROM cases ORDER BY rowid")),
              (QStringList{QStringLiteral("OLD"), QStringLiteral("2024-3-5-9-7-3777")}));
}

TEST_F(NewCaseWindowTest, PrintButtonsConfirmFirstAndKeepTheDepartment) {
    Settings settings = program().settings();
    // The print buttons stay hidden unless this is set before the window is made.
    settings.write(settingkeys::printSection, settingkeys::showPrintButtons, QStringLiteral("1"));
    settings.write(settingkeys::clinicSection, settingkeys::clinicName, QStringLiteral("康复诊所"));
    auto window = openWindow();
    fill(*window, QStringLiteral("张三"), QStringLiteral("138"));
    // No at the confirmation has to stop the save before anything is written. The same window then
    // serves for the second button.
    run.answer({MessageAnswer::No});
    click(*window, u"按钮_保存并打印病例");
    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("是否要打印并保存患者张三的病例？")});
    EXPECT_EQ(rowCount(QStringLiteral("patient_info")), 0);

    run.messages.clear();
    control<QComboBox>(*window, u"组合框_科室")->setCurrentText(QStringLiteral("伤科"));
    click(*window, u"按钮_保存并打印处置单");
    // Printing saves silently: only the confirmation was shown.
    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("是否要保存患者张三的病例及打印处置单？")});
    EXPECT_TRUE(run.soundsPlayed.isEmpty());
    EXPECT_EQ(rowCount(QStringLiteral("cases")), 1);
    // The chosen department is written back to the settings, where the next window picks it up.
    EXPECT_EQ(settings.read(settingkeys::printSection, settingkeys::department), QStringLiteral("伤科"));
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(NewCaseWindowTest, AFailedCaseWriteStoresNothing) {
    ASSERT_TRUE(test::allowTriggers(program().database));
    // The trigger refuses the case and not the patient, so an empty patient_info shows that no
    // patient is kept without the first case.
    ASSERT_TRUE(test::runSql(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON cases BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    Settings settings = program().settings();
    settings.write(settingkeys::printSection, settingkeys::showPrintButtons, QStringLiteral("1"));
    settings.write(settingkeys::clinicSection, settingkeys::clinicName, QStringLiteral("康复诊所"));
    auto window = openWindow();
    fill(*window, QStringLiteral("张三"), QStringLiteral("138"));
    click(*window, u"按钮_确定添加");
    ASSERT_EQ(run.messages.size(), 1);
    EXPECT_EQ(run.messages[0].text, QStringLiteral("病例数据添加失败！"));
    EXPECT_EQ(run.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(rowCount(QStringLiteral("patient_info")), 0);
    EXPECT_EQ(window->result(), 0);
    // After a failed plain save the program runs on. has_value() tells a missing end code from a
    // code of 0.
    EXPECT_FALSE(run.programEndCode.has_value());

    // The case report button ends the program after this failure.
    click(*window, u"按钮_保存并打印病例");
    // The print confirmation is shown first and accepted, so the error is the last message.
    EXPECT_EQ(run.messageTexts().last(), QStringLiteral("病例数据添加失败！"));
    EXPECT_EQ(run.programEndCode, 0);
    EXPECT_EQ(rowCount(QStringLiteral("patient_info")), 0);
}

TEST_F(NewCaseWindowTest, DraggingTheSplitterOnlyComplains) {
    auto window = openWindow();
    auto* splitter = control<QSplitter>(*window, u"分隔条1");
    const QList<int> sizes = splitter->sizes();
    // Handle 1 lies between the first two panes; Qt keeps handle 0 hidden.
    QWidget* handle = splitter->handle(1);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), handle->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // A drag is a move with the left button held down, so that button stands in the list of
    // pressed ones while the move itself has none. The 59 pixels would shift the panes if the
    // splitter followed.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 1), handle->mapToGlobal(QPointF(60, 1)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    QCoreApplication::sendEvent(handle, &move);
    // A second move in the same drag must not bring the message up again.
    QCoreApplication::sendEvent(handle, &move);
    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("求求你不要动我，我会很疼的！")});
    EXPECT_EQ(run.messages.value(0).title, QStringLiteral("彩蛋"));
    EXPECT_EQ(splitter->sizes(), sizes);
}

}  // namespace
}  // namespace qarn
