/*
 * Checks the patient list's menus and the ways to open a patient's cases. Actions are triggered
 * directly, or keys and signals are sent to the list, and the effect is read from the stored
 * setting, the check marks, the clipboard, the recorded messages or the program's current record
 * number. The copy and open tests store patients, load the page and select a row, in that order,
 * because those commands work on the selected row. The wording of the personal info is also tested
 * by itself, without a window.
 */
#include "PatientListFixture.h"

#include "datastore/SettingsKeys.h"
#include "records/PatientQueries.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace qarn::test {
namespace {

using PatientMenus = PatientListTest;

QString fuzzySetting() {
    return qarn::program().settings().read(settingkeys::otherSection, settingkeys::fuzzySearch);
}

TEST_F(PatientMenus, FuzzyModeItemsSwitchTheSettingAndTheCheckMarks) {
    struct Case {
        bool nameChecked, recordChecked;  // before
        bool chooseName;                  // else the record-number item
        const char* setting;
        bool nameAfter, recordAfter;
        const char* message;
    };
    const Case cases[] = {
        {false, false, true, "1", true, false, "姓名或者手机号模糊搜索功能设置成功！"},
        {false, true, true, "1", true, false, "姓名或者手机号模糊搜索功能设置成功！"},
        {true, false, true, "0", false, false, "模糊搜索已关闭。"},
        {false, false, false, "2", false, true, "病例号模糊搜索功能设置成功！"},
        {true, false, false, "2", false, true, "病例号模糊搜索功能设置成功！"},
        {false, true, false, "0", false, false, "模糊搜索已关闭。"},
    };
    for (const Case& c : cases) {
        // setChecked() does not emit triggered, so it sets up the starting state without running
        // the menu command. trigger() below flips the item's own check mark before the command
        // runs: an item that was ticked arrives unticked, which is the case that turns fuzzy
        // search off and stores "0".
        nameOrPhoneMode->setChecked(c.nameChecked);
        recordNumberMode->setChecked(c.recordChecked);
        // Messages pile up over the cases; clearing them lets the size check below count this case
        // alone.
        messages.clear();
        (c.chooseName ? nameOrPhoneMode : recordNumberMode)->trigger();
        SCOPED_TRACE(c.message);
        EXPECT_EQ(fuzzySetting(), QString::fromUtf8(c.setting));
        EXPECT_EQ(nameOrPhoneMode->isChecked(), c.nameAfter);
        EXPECT_EQ(recordNumberMode->isChecked(), c.recordAfter);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(messages[0].title, QStringLiteral("恭喜"));
        EXPECT_EQ(messages[0].icon, MessageIcon::Information);
    }
}

TEST_F(PatientMenus, CopyItemsPutTheSelectedRowsCellsOnTheClipboard) {
    storePatient({QStringLiteral("张三"), QStringLiteral("13900000001"), QStringLiteral("2024-3-5-9-7-3123")});
    storePatient({QStringLiteral("李四"), QStringLiteral("13900000002"), QStringLiteral("2024-3-5-9-8-1456")});
    loadPatientPage(true);
    // The second row is used so that a command that always took the first row would copy 张三's
    // texts and fail.
    selectRow(1);
    const std::pair<const char*, QString> cases[] = {
        {"患者列表框菜单_复制患者姓名", QStringLiteral("李四")},
        {"患者列表框菜单_复制患者手机号", QStringLiteral("13900000002")},
        {"患者列表框菜单_复制患者病历号", QStringLiteral("2024-3-5-9-8-1456")},
    };
    for (const auto& [item, text] : cases) {
        action(item)->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text) << item;
    }
    action("患者列表框菜单_复制全部个人信息")->trigger();
    // 男 and 已婚 come from StoredPatient's defaults, gender 0 and maritalStatus 1. storePatient
    // leaves the last three fields unset, and their labels must still appear with nothing after
    // them.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("姓名：李四\r\n性别：男\r\n年龄：30\r\n名族：汉族\r\n婚姻状况：已婚\r\n手机号：13900000002"
                             "\r\n身份证号：\r\n家庭地址：\r\n职业："));
}

TEST_F(PatientMenus, CopyAllOfAPatientNoLongerStoredSaysSoAndKeepsTheClipboard) {
    storePatient({QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("r1")});
    loadPatientPage(true);
    // Deletes behind the list's back: the row is still shown and can be selected, but its patient
    // is gone from the table.
    ASSERT_TRUE(qarn::program().database.exec(QStringLiteral("DELETE FROM patient_info")));
    // A known text on the clipboard shows that the failed copy wrote nothing, not even an empty
    // string.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    selectRow(0);
    action("患者列表框菜单_复制全部个人信息")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, QStringLiteral("查找个人信息失败。"));
    EXPECT_EQ(messages[0].title, QStringLiteral("信息："));
}

// Statuses 0 to 3 have their own words; anything else, negative numbers included, becomes 其他.
TEST(PersonalInfoText, EveryMaritalStatusAndGender) {
    const std::pair<int, const char*> statuses[] = {{0, "未婚"}, {1, "已婚"}, {2, "离异"}, {3, "丧偶"},
                                                    {4, "其他"}, {9, "其他"}, {-1, "其他"}};
    for (const auto& [status, text] : statuses) {
        // Filled by position, so a change in the order of Patient's members shifts these values.
        // The two empty ones at the end have no line in the expected text.
        Patient details{QStringLiteral("王五"),
                              1,
                              42,
                              QStringLiteral("回族"),
                              status,
                              QStringLiteral("139"),
                              QStringLiteral("110"),
                              QStringLiteral("北京"),
                              QStringLiteral("教师"),
                              {},
                              {}};
        EXPECT_EQ(personalInfoText(details),
                  QStringLiteral("姓名：王五\r\n性别：女\r\n年龄：42\r\n名族：回族\r\n婚姻状况：") +
                      QString::fromUtf8(text) +
                      QStringLiteral("\r\n手机号：139\r\n身份证号：110\r\n家庭地址：北京\r\n职业：教师"));
    }
    Patient other;
    other.gender = 2;  // anything but 0 is 女 here
    EXPECT_TRUE(personalInfoText(other).contains(QStringLiteral("性别：女")));
    other.gender = 0;
    EXPECT_TRUE(personalInfoText(other).contains(QStringLiteral("性别：男")));
}

TEST_F(PatientMenus, DoubleClickOrEnterOpensTheCasesOfTheSelectedPatient) {
    storePatient({QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("r1")});
    storePatient({QStringLiteral("李四"), QStringLiteral("2"), QStringLiteral("r2")});
    loadPatientPage(true);
    QTest::keyClick(list, Qt::Key_Return);  // nothing selected: nothing happens
    EXPECT_TRUE(qarn::program().currentMedicalRecordId.isEmpty());
    selectRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(qarn::program().currentMedicalRecordId, QStringLiteral("r2"));
    selectRow(0);
    // The signal is emitted without mouse events, so the row is selected by hand first, as the
    // first press of a real double click would do.
    Q_EMIT list->doubleClicked(model()->index(0, 0));
    EXPECT_EQ(qarn::program().currentMedicalRecordId, QStringLiteral("r1"));
}

TEST_F(PatientMenus, ThePopUpMenuNeedsASelectedRow) {
    storePatient({QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("r1")});
    loadPatientPage(true);
    window.show();
    // Visibility is read straight after the key press, so the menu has to open without blocking;
    // QMenu::exec() would not return until it was closed.
    QTest::keyClick(list, Qt::Key_Menu);
    EXPECT_FALSE(popupMenu->isVisible());
    selectRow(0);
    QTest::keyClick(list, Qt::Key_Menu, Qt::ControlModifier);
    EXPECT_FALSE(popupMenu->isVisible());
    QTest::keyClick(list, Qt::Key_Menu);
    EXPECT_TRUE(popupMenu->isVisible());
    // Hidden again so that the next check can only pass if the context menu request opens it.
    popupMenu->hide();
    Q_EMIT list->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(popupMenu->isVisible());
    popupMenu->hide();
}

}  // namespace
}  // namespace qarn::test
