/*
 * These tests cover the rules for reading update information, with no network involved.
 * updateInfoFile and toGbk build the GBK bytes a server would send, and parseUpdateInfo turns them
 * into a version, an address and notes, or into nothing when no version can be read. The remaining
 * tests fix which version texts count as numbers, when a version is newer, and which addresses may
 * be opened as a download page.
 */
#include "TinyHttpServer.h"
#include "update/UpdateInfo.h"

#include <gtest/gtest.h>

namespace qarn::test {
namespace {

TEST(UpdateInfo, ReadsVersionAddressAndNotesFromGbk) {
    const std::optional<UpdateInfo> info =
        parseUpdateInfo(updateInfoFile(QStringLiteral("5"), QStringLiteral("https://qarn.example/下载页"),
                                       QStringLiteral("修复打印错位\\n新增<b>模板</b>导出")));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, 5);
    EXPECT_EQ(info->downloadAddress, QUrl(QStringLiteral("https://qarn.example/下载页")));
    EXPECT_EQ(info->notes, QStringLiteral("修复打印错位\n新增<b>模板</b>导出"));
}

TEST(UpdateInfo, WithoutItsSectionOrVersionIsNoOffer) {
    EXPECT_FALSE(parseUpdateInfo(QByteArray()));
    // The first text has a version under the settings file's section name, the second has the
    // right section but no version. Neither is enough for an offer.
    EXPECT_FALSE(parseUpdateInfo(toGbk(QStringLiteral("[升级相关]\r\n升级版本=5\r\n"))));
    EXPECT_FALSE(parseUpdateInfo(toGbk(QStringLiteral("[升级信息]\r\n下载地址=https://qarn.example/\r\n"))));
    EXPECT_FALSE(parseUpdateInfo("<html><body>404 Not Found</body></html>"));
}

// Reading stops at the first character that is not a digit, so "4.1" gives 4 and is no newer than
// 4. Nine digits are accepted, which keeps 999999999 within an int.
TEST(UpdateInfo, VersionIsTheNumberTheTextBeginsWith) {
    const struct {
        const char* text;
        std::optional<int> version;
    } cases[] = {
        {"5", 5},
        {"0", 0},
        {"007", 7},
        {"999999999", 999999999},
        {"5.0", 5},
        {"4.1", 4},
        {"5a", 5},
        {"-1", -1},
        {"+5", 5},
        {"0000000001", std::nullopt},  // ten digits, whatever their value
        {"1000000000", std::nullopt},
        {"99999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"abc", std::nullopt},
        {"v5", std::nullopt},
        {"５", std::nullopt},  // a full-width digit
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(parseVersion(text), c.version) << c.text;
        const std::optional<UpdateInfo> info = parseUpdateInfo(updateInfoFile(text));
        // A version that cannot be read makes the whole information unusable, so no UpdateInfo
        // with a placeholder version comes back.
        EXPECT_EQ(info ? std::optional<int>(info->version) : std::nullopt, c.version) << c.text;
    }
    // The INI reader trims the blanks around a value, as for the settings file.
    EXPECT_EQ(parseUpdateInfo(updateInfoFile(QStringLiteral(" 6 ")))->version, 6);
}

TEST(UpdateInfo, OnlyAHigherVersionIsNewer) {
    EXPECT_TRUE(isNewer(5, 4));
    EXPECT_FALSE(isNewer(4, 4));
    EXPECT_FALSE(isNewer(3, 4));
    // The calls below leave out the second argument and are measured against programVersion. When
    // that constant is raised, these expectations have to move with it.
    EXPECT_EQ(programVersion, 4);
    EXPECT_TRUE(isNewer(5));
    EXPECT_FALSE(isNewer(4));
}

TEST(UpdateInfo, OnlyWebAddressesAreDownloadPages) {
    const struct {
        const char* address;
        bool page;
    } cases[] = {
        {"https://qarn.example/download", true}, {"http://qarn.example/下载", true},
        {"HTTPS://QARN.EXAMPLE/", true},         {"", false},
        {"qarn.example/download", false},        {"https://", false},
        {"file:///usr/bin/qarn", false},         {"ftp://qarn.example/qarn.zip", false},
        {"javascript:alert(1)", false},          {"smb://server/share/setup.exe", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isDownloadPageAddress(QUrl(QString::fromUtf8(c.address))), c.page) << c.address;
}

}  // namespace
}  // namespace qarn::test
