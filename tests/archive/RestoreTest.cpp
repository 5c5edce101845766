/*
 * Restores archives over a small data folder and checks both the data and what is left beside it.
 * The fixture prepares an old database in place and a good archive with different rows, so reading
 * the database tells which one won. Failure tests compare hashes of the data folder and the
 * listing of its parent before and after. Success tests also follow the replaced data to the trash
 * or to a dated folder. RestoreOptions supplies write failures, cancelling, a substitute trash and
 * the kind of swap, and the last test runs recovery on leftovers laid out by hand.
 */
#include "archive/ArchiveFixtures.h"
#include "archive/DataArchive.h"
#include "archive/DataRestore.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace qarn::archive {
namespace {

using namespace test;

class ArchiveRestoreTest : public DataFolderTest {
protected:
    // The base class goes first, since the old database read next is there only after its SetUp.
    void SetUp() override {
        DataFolderTest::SetUp();
        oldRows = readCaseRows(database());
        ASSERT_EQ(oldRows.size(), 40);
        const QString source = path(QStringLiteral("source/sqlite"));
        ASSERT_TRUE(QDir().mkpath(source));
        makeCaseDatabase(source + QStringLiteral("/qarn_Case_data.db"), 5, QStringLiteral("new"));
        newRows = readCaseRows(source + QStringLiteral("/qarn_Case_data.db"));
        goodDatabase = readFile(source + QStringLiteral("/qarn_Case_data.db"));
        ASSERT_TRUE(archiveDataFolder(source, goodArchive()).ok());
    }

    QString goodArchive() const { return path(QStringLiteral("good.zip")); }
    // One string for the whole database, so that it can be kept and compared as a single list
    // element.
    QString rows() const { return readCaseRows(database()).join(QLatin1Char('\n')); }
    // What a restore may never leave beside the data folder.
    QStringList runFolder() const { return folderEntries(path(QStringLiteral("run"))); }

    // Rows in the data folder before a restore.
    QStringList oldRows;
    // Rows of the database inside the good archive.
    QStringList newRows;
    // The bytes of that same database file, for archives that a test builds entry by entry.
    QByteArray goodDatabase;
};

// Returns the bytes of a new SQLite file made by the given statements. The earlier made.db is
// removed first, so calls do not see each other's tables, and the database is closed before it is
// read. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
QByteArray databaseWith(const QString& folder, const char* sql) {
    const QString file = folder + QStringLiteral("/made.db");
    QFile::remove(file);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return readFile(file);
}

// A trash that refuses makes the restore keep the replaced folder beside the data folder, and the
// user's own trash stays out of the test.
RestoreOptions keepReplacedFolder() {
    RestoreOptions options;
    options.moveToTrash = [](const QString&) { return false; };
    return options;
}

// Flips one byte of the first entry's data.
void flipDataByte(const QString& archive, int intoData) {
    QByteArray bytes = readFile(archive);
    // Reads a little-endian 16-bit number. Without the casts to uchar, a byte of 0x80 or more
    // could be sign-extended and spoil the sum.
    const auto at16 = [&](int offset) {
        return static_cast<uchar>(bytes[offset]) | static_cast<uchar>(bytes[offset + 1]) << 8;
    };
    // A ZIP local header has 30 fixed bytes, then the name and the extra field, whose lengths
    // stand at offsets 26 and 28. For "qarn_Case_data.db" without an extra field the data begin at
    // 30 + 17 + 0 = 47.
    const int data = 30 + at16(26) + at16(28);
    // XOR with a nonzero value is sure to change the byte, and the file keeps its length.
    bytes[data + intoData] = static_cast<char>(bytes[data + intoData] ^ 0x55);
    writeFile(archive, bytes);
}

TEST_F(ArchiveRestoreTest, HostileArchivesFailAndLeaveTheDataFolderAsItWas) {
    // The high byte of a ZIP's "version made by" names the host system, and 3 is Unix. Only then
    // do the upper 16 bits of the external attributes hold a Unix mode.
    constexpr uLong unixHost = 3 << 8;
    // Octal: file type 0120000, a symbolic link, with permissions 0777.
    constexpr uLong symbolicLink = 0120777;
    const QString scratch = path(QStringLiteral("scratch"));
    ASSERT_TRUE(QDir().mkpath(scratch));
    struct Case {
        const char* label;
        RestoreError expected;
        std::function<void(const QString& zip)> make;
    };
    const QByteArray good = goodDatabase;
    const QByteArray db = "qarn_Case_data.db";
    const Case cases[] = {
        {"not a ZIP", RestoreError::ArchiveUnreadable,
         [](const QString& zip) { writeFile(zip, "PK\x03\x04 but no more"); }},
        {"empty file", RestoreError::ArchiveUnreadable, [](const QString& zip) { writeFile(zip, {}); }},
        {"empty ZIP", RestoreError::EmptyArchive, [](const QString& zip) { ZipBuilder(zip).close(); }},
        {"truncated", RestoreError::ArchiveUnreadable,
         [&](const QString& zip) {
             // The central directory is at the end of a ZIP, so the first half has none.
             writeFile(zip, readFile(goodArchive()).left(QFileInfo(goodArchive()).size() / 2));
         }},
        {"CRC mismatch in stored data", RestoreError::CorruptEntry,
         [&](const QString& zip) {
             // Method 0 stores the data as they are, so the flipped byte still reads without error
             // and only the CRC gives it away. The temporary builder is destroyed at the end of
             // this statement, before the file is changed.
             ZipBuilder(zip).add(db, good, {0, 0, 0, 0});
             flipDataByte(zip, 3000);
         }},
        {"damaged deflate data", RestoreError::CorruptEntry,
         [&](const QString& zip) {
             writeFile(zip, readFile(goodArchive()));
             // Damage to deflated data may show as an invalid stream or as a wrong checksum;
             // either has to be reported as CorruptEntry.
             flipDataByte(zip, 200);
         }},
        {"entry is not a database", RestoreError::NotOurDatabase,
         [&](const QString& zip) { ZipBuilder(zip).add(db, QByteArray(8192, 'x')); }},
        {"database without our tables", RestoreError::NotOurDatabase,
         [&](const QString& zip) { ZipBuilder(zip).add(db, databaseWith(scratch, "CREATE TABLE other (x)")); }},
        {"patient_info is a view", RestoreError::NotOurDatabase,
         [&](const QString& zip) {
             // A view answers a SELECT just as a table does, so a check that merely queries
             // patient_info would accept this file.
             ZipBuilder(zip).add(db, databaseWith(scratch,
                                                  "CREATE TABLE cases (x); CREATE VIEW patient_info AS "
                                                  "SELECT * FROM cases"));
         }},
        {"no database entry", RestoreError::DatabaseMissing,
         [&](const QString& zip) { ZipBuilder(zip).add("notes.txt", "text"); }},
        {"../x", RestoreError::UnsafeEntryName,
         [&](const QString& zip) {
             // The good database comes first, so the name alone can cause the refusal, and one bad
             // entry condemns the whole archive.
             ZipBuilder builder(zip);
             builder.add(db, good);
             builder.add("../x", "escaped");
         }},
        {"/etc/x", RestoreError::UnsafeEntryName,
         [&](const QString& zip) {
             ZipBuilder builder(zip);
             builder.add(db, good);
             builder.add("/etc/x", "escaped");
         }},
        {"sqlite/../../x", RestoreError::UnsafeEntryName,
         [&](const QString& zip) {
             // Here the unsafe part follows a top folder that is otherwise accepted: "sqlite/.."
             // is back at the root and the second ".." is above it.
             ZipBuilder builder(zip);
             builder.add("sqlite/qarn_Case_data.db", good);
             builder.add("sqlite/../../x", "escaped");
         }},
        {"symbolic link", RestoreError::UnsupportedEntry,
         [&](const QString& zip) {
             ZipBuilder builder(zip);
             builder.add(db, good);
             // The mode is shifted into the upper half of the external attributes. The data of a
             // link entry are its target.
             builder.add("link", "/etc/passwd", {Z_DEFLATED, unixHost, symbolicLink << 16, 0});
         }},
        {"duplicate", RestoreError::DuplicateEntry,
         [&](const QString& zip) {
             ZipBuilder builder(zip);
             builder.add(db, good);
             builder.add(db, good);
         }},
        {"encrypted", RestoreError::UnsupportedEntry,
         [&](const QString& zip) {
             // Bit 0 of an entry's flags marks it as encrypted.
             ZipBuilder(zip).add(db, good, {Z_DEFLATED, 0, 0, 1});
         }},
        {"expands beyond 100 times its size", RestoreError::TooLarge,
         [&](const QString& zip) {
             ZipBuilder builder(zip);
             builder.add(db, good);
             // Deflate packs 64 MiB of zeros about 1000 to 1, into some 65 KB, far past the ratio
             // of 100.
             builder.addZeros("zeros.bin", 64 << 20);
         }},
    };
    // Taken once for all cases, so whatever a case leaves behind is noticed. The archives and the
    // scratch folder lie outside "run" and do not alter its listing.
    const auto dataBefore = folderHashes(dataDir());
    const QStringList runBefore = runFolder();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString zip = path(QStringLiteral("hostile%1.zip").arg(n++));
        c.make(zip);
        // A failed ASSERT inside a helper returns from that helper only, so the test has to stop
        // itself.
        if (HasFatalFailure()) return;
        const RestoreResult result = restoreArchive(zip, dataDir());
        // With std::string on one side the names are compared as text, and a failure prints them.
        EXPECT_EQ(errorName(result.error), std::string(errorName(c.expected))) << result.detail.toStdString();
        EXPECT_EQ(folderHashes(dataDir()), dataBefore);
        EXPECT_EQ(runFolder(), runBefore);
    }
}

TEST_F(ArchiveRestoreTest, FailuresWhileExtractingLeaveTheDataFolderAsItWas) {
    struct Case {
        const char* label;
        RestoreError expected;
        std::function<void(RestoreOptions&)> arrange;
    };
    // A limit of 0 fails before anything is written, while 5000 leaves part of a file to be
    // removed. A progress callback that returns false cancels; this one does so only while
    // extracting.
    const Case cases[] = {
        {"write fails at once", RestoreError::WriteFailed, [](RestoreOptions& o) { o.failWriteAfterBytes = 0; }},
        {"write fails later", RestoreError::WriteFailed, [](RestoreOptions& o) { o.failWriteAfterBytes = 5000; }},
        {"cancelled", RestoreError::Cancelled,
         [](RestoreOptions& o) { o.progress = [](Step s, qint64, qint64) { return s != Step::Extract; }; }},
    };
    const auto dataBefore = folderHashes(dataDir());
    const QStringList runBefore = runFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RestoreOptions options;
        c.arrange(options);
        const RestoreResult result = restoreArchive(goodArchive(), dataDir(), options);
        EXPECT_EQ(errorName(result.error), std::string(errorName(c.expected)));
        EXPECT_EQ(folderHashes(dataDir()), dataBefore);
        EXPECT_EQ(runFolder(), runBefore);
    }
}

TEST_F(ArchiveRestoreTest, ReplacedDataGoesToTheTrashOrADatedFolder) {
    // A fixed clock makes the dated folder name predictable: 20240305-093007.
    setClockForTesting([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 30, 7)); });
    struct Case {
        const char* label;
        bool trashWorks;
        bool twoRenames;
    };
    for (const Case c :
         {Case{"trash", true, false}, Case{"no trash", false, false}, Case{"two renames", false, true}}) {
        SCOPED_TRACE(c.label);
        QStringList trashed;
        RestoreOptions options;
        options.twoRenameSwap = c.twoRenames;
        options.moveToTrash = [&](const QString& folder) {
            // The rows are read before the folder may be removed, and also when the trash refuses,
            // so the list shows which data were offered and how often.
            trashed << readCaseRows(folder + QStringLiteral("/qarn_Case_data.db")).join(QLatin1Char('\n'));
            return c.trashWorks && QDir(folder).removeRecursively();
        };
        const QString before = rows();
        const RestoreResult result = restoreArchive(goodArchive(), dataDir(), options);
        ASSERT_TRUE(result.ok()) << errorName(result.error) << result.detail.toStdString();
        EXPECT_EQ(readCaseRows(database()), newRows);
        // One element means that the trash was tried exactly once, and with the old data.
        EXPECT_EQ(trashed, QStringList{before});
        if (c.trashWorks) {
            EXPECT_TRUE(result.replacedFolder.isEmpty());
            EXPECT_EQ(runFolder(), QStringList{QStringLiteral("sqlite")});
        } else {
            // The clock stands still, so the second and third rounds want the same name; the
            // optional number keeps them apart.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("/sqlite\\.replaced-20240305-093007(-\\d+)?$"))
                            .match(result.replacedFolder)
                            .hasMatch())
                << result.replacedFolder.toStdString();
            EXPECT_EQ(
                readCaseRows(result.replacedFolder + QStringLiteral("/qarn_Case_data.db")).join(QLatin1Char('\n')),
                before);
        }
        // Adds rows to the restored database. Otherwise the next round would replace the new rows
        // with the same new rows, and the comparisons could not tell them apart.
        makeCaseDatabase(database(), 1, QStringLiteral("again"));
    }
    // The clock is shared by the whole process and must not stay fixed for later tests.
    setClockForTesting({});
}

TEST_F(ArchiveRestoreTest, MakesAMissingDataFolder) {
    ASSERT_TRUE(QDir(dataDir()).removeRecursively());
    ASSERT_TRUE(restoreArchive(goodArchive(), dataDir()).ok());
    EXPECT_EQ(readCaseRows(database()), newRows);
    // With nothing to replace, no dated folder may appear either.
    EXPECT_EQ(runFolder(), QStringList{QStringLiteral("sqlite")});
}

// A user without ~/.local/share yet: the replaced data goes to a trash made there, not into the
// working folder.
TEST_F(ArchiveRestoreTest, TheTrashIsMadeWhenTheUsersDataFolderIsMissing) {
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    const QString workingFolder = QDir::currentPath();
    const QString dataHome = path(QStringLiteral("home/.local/share"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("working"))));
    qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
    QDir::setCurrent(path(QStringLiteral("working")));
    const QString before = rows();
    // Default options, so this goes through the real trash, which lies under XDG_DATA_HOME.
    const RestoreResult result = restoreArchive(goodArchive(), dataDir());
    // The working folder and the environment belong to the process. Both are put back before the
    // next ASSERT, which could leave the test early.
    QDir::setCurrent(workingFolder);
    // A null value means the variable was not set, which differs from set but empty.
    if (oldHome.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", oldHome);

    ASSERT_TRUE(result.ok()) << result.detail.toStdString();
    EXPECT_TRUE(result.replacedFolder.isEmpty());
    EXPECT_EQ(folderEntries(path(QStringLiteral("working"))), QStringList());
    const QStringList trashed = folderEntries(dataHome + QStringLiteral("/Trash/files"));
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_EQ(readCaseRows(dataHome + QStringLiteral("/Trash/files/") + trashed[0] +
                           QStringLiteral("/qarn_Case_data.db"))
                  .join(QLatin1Char('\n')),
              before);
}

TEST_F(ArchiveRestoreTest, TakesAnArchiveOfTheZippedDataFolderItself) {
    const QString zip = path(QStringLiteral("folder.zip"));
    {
        // The inner block ends the builder's life, so the archive is finished before it is
        // restored.
        ZipBuilder builder(zip);
        // A folder entry: its name ends in a slash, it has no data, and 0x10 is the DOS directory
        // attribute.
        builder.add("sqlite/", {}, {0, 0, 0x10, 0});
        builder.add("sqlite/qarn_Case_data.db", goodDatabase);
        builder.add("sqlite/附件/说明.txt", "说明");
    }
    RestoreOptions options;
    options.moveToTrash = [](const QString&) { return false; };
    ASSERT_TRUE(restoreArchive(zip, dataDir(), options).ok());
    EXPECT_EQ(readCaseRows(database()), newRows);
    // The leading "sqlite/" is dropped, so "sqlite/附件/说明.txt" becomes "附件/说明.txt" in the data
    // folder, not in a second sqlite inside it.
    EXPECT_EQ(folderEntries(dataDir()), (QStringList{QStringLiteral("qarn_Case_data.db"), QStringLiteral("附件")}));
    EXPECT_EQ(readFile(dataDir() + QStringLiteral("/附件/说明.txt")), QByteArray("说明"));
}

// Info-ZIP's zip adds extra fields (times, owners) to every record, and zipping the folder keeps it.
TEST_F(ArchiveRestoreTest, TakesAnArchiveMadeByInfoZip) {
    const QString zip = path(QStringLiteral("infozip.zip"));
    QProcess tool;
    // Run from the parent folder, zip stores names that begin with "sqlite/".
    tool.setWorkingDirectory(path(QStringLiteral("source")));
    tool.start(QStringLiteral("zip"), {QStringLiteral("-qr"), zip, QStringLiteral("sqlite")});
    ASSERT_TRUE(tool.waitForFinished() && tool.exitCode() == 0);
    const RestoreResult restored = restoreArchive(zip, dataDir(), keepReplacedFolder());
    ASSERT_TRUE(restored.ok()) << errorName(restored.error) << restored.detail.toStdString();
    EXPECT_EQ(readCaseRows(database()), newRows);
}

TEST_F(ArchiveRestoreTest, RecoveryPutsBackADataFolderLeftAsideAndRemovesHalfExtractions) {
    const QString run = path(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(run + QStringLiteral("/sqlite.replaced-20240101-000000")));
    ASSERT_TRUE(QDir().mkpath(run + QStringLiteral("/sqlite.restore-1f2e/sub")));
    writeFile(run + QStringLiteral("/sqlite.restore-1f2e/sub/qarn_Case_data.db"), "half");

    // With the data folder in place, only the half extraction goes.
    ASSERT_TRUE(recoverInterruptedRestore(dataDir()));
    // The dated folder stays, because it holds replaced data and not an unfinished extraction.
    EXPECT_EQ(runFolder(), (QStringList{QStringLiteral("sqlite"), QStringLiteral("sqlite.replaced-20240101-000000")}));

    // A crash between the two renames: the newest folder set aside comes back.
    ASSERT_TRUE(QDir().rename(dataDir(), run + QStringLiteral("/sqlite.replaced-20250102-030405")));
    // This empty decoy ends up one second older than the real folder but with a higher number,
    // 030404-9 against 030405. Picking by number would bring back a folder without a database, and
    // the row check below would fail.
    ASSERT_TRUE(QDir().mkpath(run + QStringLiteral("/sqlite.replaced-20250102-030405-2")));
    ASSERT_TRUE(QDir().rename(run + QStringLiteral("/sqlite.replaced-20250102-030405-2"),
                              run + QStringLiteral("/sqlite.replaced-20250102-030404-9")));
    ASSERT_TRUE(recoverInterruptedRestore(dataDir()));
    EXPECT_EQ(readCaseRows(database()), oldRows);
    // The folder brought back is moved, not copied, so its dated name is gone while the two older
    // ones remain.
    EXPECT_EQ(runFolder(), (QStringList{QStringLiteral("sqlite"), QStringLiteral("sqlite.replaced-20240101-000000"),
                                        QStringLiteral("sqlite.replaced-20250102-030404-9")}));
}

}  // namespace
}  // namespace qarn::archive
