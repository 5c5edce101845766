/*
 * Opens the print settings window over a test program and checks what it shows, what OK and Cancel
 * do to the settings file, and that the menu item leads to it. The test sets up the file first,
 * then calls open, whose hook records the controls in shown before it runs the test's own actions
 * on the live window. Those actions end by clicking OK or Cancel, which closes the window and lets
 * open return its result. After that the test compares shown, the file's bytes or lines, and the
 * messages and sounds gathered in run.
 */
#include "app/MainWindow.h"
#include "app/MainMenus.h"
#include "datastore/SettingsFile.h"
#include "printing/PrintFixture.h"
#include "printing/PrintOpeners.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QStringDecoder>

namespace qarn {
namespace {

using namespace settingkeys;

// The check boxes in the window's order.
const char* const checkBoxes[] = {
    "选择框_诊疗号",   "选择框_主诉",     "选择框_现病史",   "选择框_体格检查", "选择框_既往史",
    "选择框_诊断",     "选择框_治疗原则", "选择框_处方",     "选择框_医生批注", "选择框_备注",
    "选择框_诊疗医师", "选择框_就诊日期", "选择框_打印日期", "选择框_医师签字", "选择框_新建病例显示打印病例处置单"};

// What the window shows: each box's state ("1" checked), then the two lists' positions and the heading.
struct Shown {
    // Character i stands for checkBoxes[i], so "10..." means 诊疗号 on and 主诉 off.
    QString boxes;
    // Stays -1 until the hook has read the list; a combo box also gives -1 when no item is
    // selected.
    int remarksHeading = -1;
    int printDateEditing = -1;
    // Kept as text, not as a position, because the list is editable and may hold a heading that is
    // none of its items.
    QString heading;
};

// A fresh instance is built for each test, so run and shown start anew every time. The static
// helpers find controls by object name, and a name passed to them must exist in the window because
// the result is used without a check.
class PrintSettingsWindowTest : public ::testing::Test {
protected:
    // Opens the window through its opener; `act` runs on it while it is open.
    int open(const std::function<void(QDialog&)>& act) {
        // The hook stays in run after open has returned, so it holds its own copy of act. It reads
        // the controls before calling act, so shown has the values as opened, not as the test
        // changed them. The result is read last, once act has clicked a button that closes the
        // window.
        run.onModal = [this, act](QDialog& window) {
            shown = Shown{};
            for (const char* name : checkBoxes) shown.boxes += checkBox(window, name).isChecked() ? u'1' : u'0';
            shown.remarksHeading = list(window, "组合框_备注标题类型").currentIndex();
            shown.printDateEditing = list(window, "组合框_打印日期").currentIndex();
            shown.heading = list(window, "组合框_处方处治显示选择").currentText();
            act(window);
            return window.result();
        };
        return openPrintSettingsWindow(program());
    }

    static QCheckBox& checkBox(QDialog& window, const char* name) {
        return *window.findChild<QCheckBox*>(QString::fromUtf8(name));
    }
    static QComboBox& list(QDialog& window, const char* name) {
        return *window.findChild<QComboBox*>(QString::fromUtf8(name));
    }
    static void click(QDialog& window, const char* name) {
        window.findChild<QPushButton*>(QString::fromUtf8(name))->click();
    }

    // Raw bytes, so comparing two snapshots also covers key order, line ends and encoding. A file
    // that cannot be opened gives an empty array.
    static QByteArray settingsBytes() {
        QFile file(program().settings().filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The lines of section 打印内容 as they stand in the file.
    static QStringList printSectionLines() {
        // The file's Chinese text is decoded as GB18030 before it is split, so the section name
        // and keys can be compared as QString.
        QStringDecoder gbk("GB18030");
        const QStringList lines = QString(gbk.decode(settingsBytes())).split(QStringLiteral("\r\n"));
        QStringList section;
        bool inside = false;
        for (const QString& line : lines) {
            if (line.startsWith(u'[')) {
                // Any header line sets the flag anew: [打印内容] turns it on, and the next section's
                // header turns it off, so keys of other sections are left out.
                inside = line == QStringLiteral("[打印内容]");
            } else if (inside && !line.isEmpty()) {
                section.append(line);
            }
        }
        return section;
    }

    // Collects the messages, sounds and modal windows that the tests examine, and carries the
    // onModal hook that open sets.
    test::TestProgram run{false};
    Shown shown;
};

// Starts from a file that holds one key of another section. The eighteen expected lines are the
// fifteen boxes, the two list positions and the heading text. Their order in the file is not the
// window's: the box 选择框_打印日期 is thirteenth in checkBoxes, but its key 病例打印日期 is ninth in the file.
TEST_F(PrintSettingsWindowTest, WithoutTheSectionAllIsOffAndSavingWritesTheEighteenKeysInOrder) {
    Settings settings = program().settings();
    settings.write(otherSection, fuzzySearch, QStringLiteral("1"));

    // Changes three boxes, one list and the heading, so the expected lines mix changed values with
    // untouched ones that must be written as 0.
    const int result = open([](QDialog& window) {
        checkBox(window, "选择框_主诉").setChecked(true);
        checkBox(window, "选择框_打印日期").setChecked(true);
        checkBox(window, "选择框_新建病例显示打印病例处置单").setChecked(true);
        list(window, "组合框_打印日期").setCurrentIndex(1);
        // A heading of one's own, not among the items.
        list(window, "组合框_处方处治显示选择").setEditText(QStringLiteral("【针灸】"));
        click(window, "按钮_确定");
    });

    EXPECT_EQ(result, QDialog::Accepted);
    // Recorded before the changes above: with no stored value, all fifteen boxes are off, both
    // lists stand at 0 and the heading is empty.
    EXPECT_EQ(shown.boxes, QString(15, u'0'));
    EXPECT_EQ(shown.remarksHeading, 0);
    EXPECT_EQ(shown.printDateEditing, 0);
    EXPECT_EQ(shown.heading, QString());
    EXPECT_EQ(printSectionLines(),
              (QStringList{QStringLiteral("诊疗号=0"), QStringLiteral("主诉=1"), QStringLiteral("现病史=0"),
                           QStringLiteral("体格检查=0"), QStringLiteral("既往史=0"), QStringLiteral("诊断=0"),
                           QStringLiteral("治疗原则=0"), QStringLiteral("处方=0"), QStringLiteral("病例打印日期=1"),
                           QStringLiteral("医师签字=0"), QStringLiteral("医生批注=0"), QStringLiteral("备注=0"),
                           QStringLiteral("诊疗医师=0"), QStringLiteral("就诊日期=0"), QStringLiteral("备注标题类型=0"),
                           QStringLiteral("自定义打印日期=1"), QStringLiteral("处方处治标题=【针灸】"),
                           QStringLiteral("新建病例显示打印处置单病历单=1")}));
    // Saving must leave the key in the other section as it was.
    EXPECT_EQ(settings.read(otherSection, fuzzySearch), QStringLiteral("1"));
    ASSERT_EQ(run.messages.size(), 1);
    EXPECT_EQ(run.messages[0].text, QStringLiteral("设置成功！"));
    EXPECT_EQ(run.messages[0].title, QStringLiteral("恭喜"));
    ASSERT_EQ(run.soundsPlayed.size(), 1);
    // Only the end of the path is compared, since the folder before it depends on where the test
    // program runs.
    EXPECT_TRUE(run.soundsPlayed[0].endsWith(QStringLiteral("/资源数据/音效/设置成功.WAV")));
}

// Every key goes in one replacement of the file: when that replacement fails part-way, as a kill
// would stop it, the file keeps every old value, and the window still reports once as before.
TEST_F(PrintSettingsWindowTest, AFailedSaveLeavesEveryOldValue) {
    Settings settings = program().settings();
    writeDefaultSettings(settings);
    // Taken after the defaults are written and before the window opens, so it is the state that
    // the failed save must leave behind.
    const QByteArray before = settingsBytes();
    const int result = open([](QDialog& window) {
        for (const char* name : checkBoxes) checkBox(window, name).setChecked(false);
        list(window, "组合框_打印日期").setCurrentIndex(1);
        list(window, "组合框_处方处治显示选择").setEditText(QStringLiteral("【针灸】"));
        // Set just before the click, so the replacement that fails is the one made by the save and
        // not the earlier writing of the defaults.
        failNextFileReplacementAfter(10);
        click(window, "按钮_确定");
    });
    // The failure does not show in the result: the window closes as accepted, with the usual
    // single message.
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(settingsBytes(), before);
    ASSERT_EQ(run.messages.size(), 1);
    EXPECT_EQ(run.messages[0].text, QStringLiteral("设置成功！"));
}

// Overwrites three of the defaults to show how stored values reach the controls. A box is on for
// "1", so "yes" leaves 主诉 off, the single 0 at the second place of the expected string. The print
// date list keeps its default position 0.
TEST_F(PrintSettingsWindowTest, OpeningShowsTheStoredValuesAndAHeadingOfOnesOwn) {
    Settings settings = program().settings();
    writeDefaultSettings(settings);
    settings.write(printSection, chiefComplaint, QStringLiteral("yes"));
    settings.write(printSection, remarksHeadingType, QStringLiteral("1"));
    settings.write(printSection, prescriptionHeading, QStringLiteral("【针灸】"));
    open([](QDialog& window) { click(window, "按钮_取消"); });
    EXPECT_EQ(shown.boxes, QStringLiteral("101111111111111"));
    EXPECT_EQ(shown.remarksHeading, 1);
    EXPECT_EQ(shown.printDateEditing, 0);
    EXPECT_EQ(shown.heading, QStringLiteral("【针灸】"));
}

// Changes boxes, a list and the heading before cancelling. The defaults have the boxes on, so a
// Cancel that saved them would alter the bytes.
TEST_F(PrintSettingsWindowTest, CancelLeavesTheFileByteIdentical) {
    Settings settings = program().settings();
    writeDefaultSettings(settings);
    settings.write(printSection, department, QStringLiteral("内科"));
    const QByteArray before = settingsBytes();
    const int result = open([](QDialog& window) {
        for (const char* name : checkBoxes) checkBox(window, name).setChecked(false);
        list(window, "组合框_备注标题类型").setCurrentIndex(1);
        list(window, "组合框_处方处治显示选择").setEditText(QStringLiteral("【手法】"));
        click(window, "按钮_取消");
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(settingsBytes(), before);
    // Neither the success message nor its sound may appear, since nothing was saved.
    EXPECT_TRUE(run.messages.isEmpty());
    EXPECT_TRUE(run.soundsPlayed.isEmpty());
}

// Goes through the main window's action instead of the opener, and sets no hook: the name recorded
// in run is enough to show which window was opened.
TEST_F(PrintSettingsWindowTest, TheMenuItemOpensTheWindow) {
    MainWindow window{program()};
    window.menus().printSettings->trigger();
    EXPECT_EQ(run.modalWindowsOpened, QStringList{QStringLiteral("PrintSettingsWindow")});
}

}  // namespace
}  // namespace qarn
