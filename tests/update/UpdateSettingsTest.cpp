/*
 * These tests cover what the update code takes from the settings file: the address to ask, the
 * version counted as installed, and the version written at start-up. Each test writes GBK text
 * into an ini file in its own temporary folder, then calls the function under test with a Settings
 * object for that path. A missing file and an empty value are ordinary cases here and lead to
 * defaults.
 */
#include "datastore/Settings.h"
#include "datastore/SettingsKeys.h"
#include "text/GbkText.h"
#include "update/UpdateSettings.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace qarn::test {
namespace {

namespace k = settingkeys;

class UpdateSettings : public ::testing::Test {
protected:
    // Gives a separate Settings object for the same path at each call. The test that writes
    // through one keeps it in a variable and reads back through that same object.
    Settings settings() const { return Settings(folder_.filePath(QStringLiteral("qarn_setting.ini"))); }
    // Replaces the whole file. A failed ASSERT in here leaves just this helper, and the test body
    // carries on.
    void setContent(const QString& text) const {
        QFile file(settings().filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(toGbk(text));
    }

    QTemporaryDir folder_;
};

TEST_F(UpdateSettings, UpdateAddressIsTheSettingWithAScheme) {
    EXPECT_EQ(updateAddress(settings()), QUrl(QStringLiteral("https://qarn.example/qarnsys/update.ini")))
        << "no settings file";
    const struct {
        const char* configured;
        const char* address;
    } cases[] = {
        {"", "https://qarn.example/qarnsys/update.ini"},
        {"https://升级.example/qarnsys/update.ini", "https://升级.example/qarnsys/update.ini"},
        {"http://192.168.1.5/qarnsys/update.ini", "http://192.168.1.5/qarnsys/update.ini"},
        {"update.clinic.example/qarnsys/update.ini", "http://update.clinic.example/qarnsys/update.ini"},
        {"127.0.0.1:8080/qarnsys/update.ini", "http://127.0.0.1:8080/qarnsys/update.ini"},
    };
    for (const auto& c : cases) {
        setContent(QStringLiteral("[升级相关]\r\n更新地址=%1\r\n").arg(QString::fromUtf8(c.configured)));
        EXPECT_EQ(updateAddress(settings()), QUrl(QString::fromUtf8(c.address))) << c.configured;
    }
}

// What counts is whether the value is empty, not whether it is usable: 3 stays although it is
// below the program's 4, and a text that is no number stays too.
TEST_F(UpdateSettings, StartUpWritesTheProgramVersionOnlyWhereItIsEmpty) {
    const struct {
        const char* content;  // nullptr: no settings file
        const char* after;
    } cases[] = {
        {nullptr, "4"},
        {"[打印内容]\r\n诊疗号=1\r\n", "4"},
        {"[升级相关]\r\n", "4"},
        {"[升级相关]\r\n升级版本=\r\n", "4"},
        {"[升级相关]\r\n升级版本=3\r\n", "3"},
        {"[升级相关]\r\n升级版本=7\r\n", "7"},
        {"[升级相关]\r\n升级版本=测试\r\n", "测试"},
    };
    for (const auto& c : cases) {
        // Removes what the previous row left behind, so that the nullptr row really starts without
        // a file.
        QFile::remove(settings().filePath());
        if (c.content) setContent(QString::fromUtf8(c.content));
        Settings s = settings();
        // True is also expected where a value was already present and nothing had to be written.
        ASSERT_TRUE(writeUpgradeVersionIfEmpty(s)) << (c.content ? c.content : "no file");
        EXPECT_EQ(s.read(k::upgradeSection, k::upgradeVersion), QString::fromUtf8(c.after))
            << (c.content ? c.content : "no file");
    }
    // The other settings stay as they were.
    setContent(QStringLiteral("[打印内容]\r\n诊疗号=0\r\n"));
    Settings s = settings();
    ASSERT_TRUE(writeUpgradeVersionIfEmpty(s));
    EXPECT_EQ(s.read(k::printSection, k::treatmentNumber), QStringLiteral("0"));
}

// The result is the higher of the configured version and the program's own 4: 12 stays 12, while 3
// becomes 4. A value that is empty, not a number or out of range counts as absent and gives 4 as
// well.
TEST_F(UpdateSettings, InstalledVersionIsNeverBelowTheProgramVersion) {
    EXPECT_EQ(installedVersion(settings()), 4) << "no settings file";
    const struct {
        const char* configured;
        int version;
    } cases[] = {{"4", 4}, {"12", 12}, {"3", 4}, {"", 4}, {"测试", 4}, {"99999999999999", 4}};
    for (const auto& c : cases) {
        setContent(QStringLiteral("[升级相关]\r\n升级版本=%1\r\n").arg(QString::fromUtf8(c.configured)));
        EXPECT_EQ(installedVersion(settings()), c.version) << c.configured;
    }
}

}  // namespace
}  // namespace qarn::test
