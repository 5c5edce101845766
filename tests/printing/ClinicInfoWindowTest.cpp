/*
 * Opens the clinic window the way the program does and checks what it stores, shows, plays and
 * reports. A hook plays the user: it notes what the boxes show, types an Entry and presses a
 * button. The tests then compare the settings, by key or as raw file bytes when nothing may have
 * changed, together with the recorded messages and sounds.
 */
#include "datastore/SettingsKeys.h"
#include "printing/ClinicInfoWindow.h"
#include "printing/PrintOpeners.h"
#include "support/Seams.h"
#include "app/ProgramValues.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>

namespace qarn {
namespace {

using namespace settingkeys;

// What the user types into the window before pressing one of its buttons.
struct Entry {
    QString name, shortName, phone, code, legal;
};

class ClinicInfoWindowTest : public ::testing::Test {
protected:
    // Opens the window through the program's path; the user fills the boxes and presses a button.
    int openAndPress(const Entry& entry, const char* buttonName) {
        testProgram.onModal = [&](QDialog& window) {
            // Read before typing, or the values the window opened with would be lost.
            shownValues = Entry{box(window, "编辑框_诊所名称")->text(), box(window, "编辑框_诊所简称")->text(),
                                box(window, "编辑框_联系电话")->text(), box(window, "编辑框_机构代码")->text(),
                                box(window, "编辑框_法人姓名")->text()};
            windowTitle = window.windowTitle();
            box(window, "编辑框_诊所名称")->setText(entry.name);
            box(window, "编辑框_诊所简称")->setText(entry.shortName);
            box(window, "编辑框_联系电话")->setText(entry.phone);
            box(window, "编辑框_机构代码")->setText(entry.code);
            box(window, "编辑框_法人姓名")->setText(entry.legal);
            window.findChild<QPushButton*>(QString::fromUtf8(buttonName))->click();
            return window.result();
        };
        return openClinicInfoWindow(program().settings());
    }

    // findChild gives null for a name that no box has, so names must match exactly.
    static QLineEdit* box(QDialog& window, const char* name) {
        return window.findChild<QLineEdit*>(QString::fromUtf8(name));
    }

    // An unreadable file counts as empty, so two snapshots also compare equal when no settings
    // file exists yet.
    QByteArray settingsBytes() const {
        QFile file(program().settings().filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void store(const Entry& entry) {
        Settings settings = program().settings();
        settings.write(clinicSection, clinicName, entry.name);
        settings.write(clinicSection, clinicShortName, entry.shortName);
        settings.write(clinicSection, clinicPhone, entry.phone);
        settings.write(clinicSection, organisationCode, entry.code);
        settings.write(clinicSection, legalRepresentative, entry.legal);
    }

    test::TestProgram testProgram;
    Entry shownValues;
    QString windowTitle;
};

// One empty name is enough to refuse, and two still give a single message.
TEST_F(ClinicInfoWindowTest, EmptyNameOrShortNameIsRefusedAndNothingIsWritten) {
    const Entry cases[] = {
        {"", "康复", "123", "C1", "张三"},
        {"康复推拿诊所", "", "123", "C1", "张三"},
        {"", "", "", "", ""},
    };
    for (const auto& entry : cases) {
        const QByteArray before = settingsBytes();
        testProgram.messages.clear();
        // A QDialog's result is Rejected until it is accepted, so this holds whether or not the
        // refusal closed the window.
        EXPECT_EQ(openAndPress(entry, "按钮_确定"), QDialog::Rejected);
        ASSERT_EQ(testProgram.messages.size(), 1);
        EXPECT_EQ(testProgram.messages[0].text, QStringLiteral("诊所名称和简称不可为空。"));
        EXPECT_EQ(testProgram.messages[0].title, QStringLiteral("错误"));
        EXPECT_EQ(testProgram.messages[0].icon, MessageIcon::Error);
        // Comparing the whole file also catches a change to other settings.
        EXPECT_EQ(settingsBytes(), before);
        EXPECT_TRUE(testProgram.soundsPlayed.isEmpty());
    }
}

TEST_F(ClinicInfoWindowTest, SavingStoresEveryValueAsTypedEmptyOnesIncluded) {
    // Old values in all five keys show that empty boxes overwrite them instead of being skipped.
    store({"旧诊所", "旧", "555", "OLD", "李四"});
    EXPECT_EQ(openAndPress({"康复推拿诊所", "康复", "", "", ""}, "按钮_确定"), QDialog::Accepted);

    const Settings settings = program().settings();
    EXPECT_EQ(settings.read(clinicSection, clinicName), QStringLiteral("康复推拿诊所"));
    EXPECT_EQ(settings.read(clinicSection, clinicShortName), QStringLiteral("康复"));
    EXPECT_EQ(settings.read(clinicSection, clinicPhone), QString());
    EXPECT_EQ(settings.read(clinicSection, organisationCode), QString());
    EXPECT_EQ(settings.read(clinicSection, legalRepresentative), QString());
    // The empty values are written as keys, not left out.
    QStringDecoder gbk("GB18030");
    const QString file = gbk.decode(settingsBytes());
    EXPECT_TRUE(file.contains(QStringLiteral("联系电话=")));
    EXPECT_TRUE(file.contains(QStringLiteral("法人姓名=")));

    ASSERT_EQ(testProgram.soundsPlayed.size(), 1);
    // Only the end is compared, because the folder before it depends on the run.
    EXPECT_TRUE(testProgram.soundsPlayed[0].endsWith(QStringLiteral("/资源数据/音效/设置成功.WAV")));
    ASSERT_EQ(testProgram.messages.size(), 1);
    EXPECT_EQ(testProgram.messages[0].text, QStringLiteral("设置成功！"));
    EXPECT_EQ(testProgram.messages[0].title, QStringLiteral("恭喜"));
    EXPECT_EQ(testProgram.messages[0].icon, MessageIcon::Information);
}

// The check is for empty text only: a single blank in each of the two boxes counts as filled in.
TEST_F(ClinicInfoWindowTest, NamesOfBlanksAreNotTrimmedAndPass) {
    EXPECT_EQ(openAndPress({" ", " ", "", "", ""}, "按钮_确定"), QDialog::Accepted);
    ASSERT_EQ(testProgram.messages.size(), 1);
    EXPECT_EQ(testProgram.messages[0].text, QStringLiteral("设置成功！"));
}

// All five boxes get new values before the cancel, so writing even one of them would change the
// file.
TEST_F(ClinicInfoWindowTest, OpeningShowsTheStoredValuesAndCancelKeepsThem) {
    const Entry stored{"康复推拿诊所", "康复", "0755-1234", "ORG9", "王五"};
    store(stored);
    const QByteArray before = settingsBytes();
    EXPECT_EQ(openAndPress({"别的名字", "别", "1", "2", "3"}, "按钮_取消"), QDialog::Rejected);
    EXPECT_EQ(windowTitle, QStringLiteral("诊所信息配置"));
    EXPECT_EQ(shownValues.name, stored.name);
    EXPECT_EQ(shownValues.shortName, stored.shortName);
    EXPECT_EQ(shownValues.phone, stored.phone);
    EXPECT_EQ(shownValues.code, stored.code);
    EXPECT_EQ(shownValues.legal, stored.legal);
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_TRUE(testProgram.messages.isEmpty());
    EXPECT_TRUE(testProgram.soundsPlayed.isEmpty());
}

}  // namespace
}  // namespace qarn
