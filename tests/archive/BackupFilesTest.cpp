/*
 * Checks three kinds of archive helpers: those that make names, the one that adds up folder sizes
 * and the one that vets entry names. The name tests compare results with literals and touch no
 * disk. The size tests build real files in a QTemporaryDir, which deletes them when the test ends.
 */
#include "archive/ArchiveEntries.h"
#include "archive/BackupFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qarn::archive {
namespace {

TEST(ArchiveDayStamp, IsZeroPaddedSoThatNoTwoDaysShareOne) {
    EXPECT_EQ(dayStamp(QDate(2024, 3, 5)), QStringLiteral("20240305"));
    // Without the zeros both dates would read "2024115".
    EXPECT_NE(dayStamp(QDate(2024, 1, 15)), dayStamp(QDate(2024, 11, 5)));
}

TEST(ArchiveFilePath, JoinsFolderFixedNameAndMomentText) {
    EXPECT_EQ(archiveFilePath(QStringLiteral("/备份"), QStringLiteral("2024年3月5日14时30分")),
              QStringLiteral("/备份/qarn病例管理数据2024年3月5日14时30分.zip"));
}

TEST(ArchiveFolderSize, SumsFilesInSubfoldersAndWarnsOnlyAboveTenGiB) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a/b")));
    // Sparse files: their sizes are what counts, and they cost no disk.
    QFile big(dir.filePath(QStringLiteral("a/b/big.zip")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Ten bytes short of the limit, so the ten bytes in .hidden bring the sum exactly to it.
    ASSERT_TRUE(big.resize(backupWarningBytes - 10));
    big.close();
    QFile small(dir.filePath(QStringLiteral(".hidden")));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    ASSERT_EQ(small.write("0123456789"), 10);
    small.close();
    // Following this link would count the big file twice, and counting the link itself would also
    // break the exact sum below.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("a/b/big.zip")), dir.filePath(QStringLiteral("link.zip"))));

    const std::optional<qint64> exact = folderSize(dir.path());
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(*exact, backupWarningBytes);
    EXPECT_FALSE(backupFolderTooLarge(*exact));

    // One byte past the limit is the first size that warns.
    ASSERT_TRUE(small.open(QIODevice::Append));
    ASSERT_EQ(small.write("x"), 1);
    small.close();
    EXPECT_TRUE(backupFolderTooLarge(*folderSize(dir.path())));
}

TEST(ArchiveFolderSize, IsUnknownForAMissingFolderOrAFile) {
    QTemporaryDir dir;
    EXPECT_FALSE(folderSize(dir.filePath(QStringLiteral("missing"))).has_value());
    QFile file(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // An empty file must give no value, not a size of 0.
    EXPECT_FALSE(folderSize(file.fileName()).has_value());
}

TEST(ArchiveEntryPath, KeepsRelativeNamesAndRefusesEscapes) {
    struct Case {
        QByteArray name;
        std::optional<QString> expected;
    };
    // Dots are refused only as a whole path component, hence "..data" passes and "../x" does not.
    // The name with a NUL needs its explicit length, or the QByteArray would end at "a".
    const Case cases[] = {
        {"qarn_Case_data.db", QStringLiteral("qarn_Case_data.db")},
        {"sub/", QStringLiteral("sub")},
        {"sub/病例.txt", QStringLiteral("sub/病例.txt")},
        {"..data", QStringLiteral("..data")},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"../x", std::nullopt},
        {"/etc/x", std::nullopt},
        {"sqlite/../../x", std::nullopt},
        {"a/./b", std::nullopt},
        {"a//b", std::nullopt},
        {"C:/x", std::nullopt},
        {"C:x", std::nullopt},
        {"a\\..\\x", std::nullopt},
        {QByteArray("a\0b", 3), std::nullopt},
        {"tab\there", std::nullopt},
        {"\xff\xfe.db", std::nullopt},
        {"\xc0\xaf..", std::nullopt},  // an overlong '/'
    };
    // Percent-encoding keeps names with control or invalid bytes readable in a failure message.
    for (const Case& c : cases) EXPECT_EQ(safeEntryPath(c.name), c.expected) << c.name.toPercentEncoding().constData();
}

}  // namespace
}  // namespace qarn::archive
