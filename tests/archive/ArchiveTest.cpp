/*
 * Archives a data folder with archiveDataFolder, restores the zip elsewhere with restoreArchive,
 * and compares both ends by database rows and file hashes. The source folder stays in place as the
 * reference. Other tests change ArchiveOptions to vary the threads, force ZIP64, make writes fail
 * or cancel a step, and then look at the archive's bytes or at what is left in the folders. Each
 * test starts from the fixture's database of 20 patients, which reads back as 40 rows.
 */
#include "archive/ArchiveFixtures.h"
#include "archive/DataArchive.h"
#include "archive/DataRestore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace qarn::archive {
namespace {

using namespace test;

// Text that deflates like case records do, over several deflate chunks.
QByteArray mixedText(qint64 size) {
    // The fixed seed gives the same text on each run, so archives made from it can be compared.
    QRandomGenerator random(7);
    const QByteArray words[] = {"头痛三天，", "伴恶心。", "BP 120/80 mmHg ", "舌淡苔白，脉弦。", "2024-03-05 ", "\n"};
    QByteArray text;
    while (text.size() < size) {
        text += words[random.bounded(6)];
        if (random.bounded(8) == 0) text += QByteArray::number(random.generate());
    }
    // The cut may split a UTF-8 character, which does not matter because the files are compared as
    // bytes.
    text.truncate(size);
    return text;
}

// Refusing the trash makes the restore keep the folder it replaced, so a test can open it through
// replacedFolder.
RestoreOptions keepReplacedFolder() {
    RestoreOptions options;
    options.moveToTrash = [](const QString&) { return false; };
    return options;
}

class ArchiveTest : public DataFolderTest {};

TEST_F(ArchiveTest, RoundTripRestoresEveryRowAndFileIntoAnotherDataFolder) {
    ASSERT_TRUE(QDir(dataDir()).mkpath(QStringLiteral("附件")));
    // The size is odd, so the last chunk is a partial one whatever even chunk size is used.
    writeFile(dataDir() + QStringLiteral("/附件/说明.txt"), mixedText(3 * 1024 * 1024 + 123));
    // This stands for the rollback journal SQLite keeps beside a database; the archive has to
    // leave it out.
    writeFile(database() + QStringLiteral("-journal"), {});

    const ArchiveResult archived = archiveDataFolder(dataDir(), archivePath());
    ASSERT_TRUE(archived.ok()) << errorName(archived.error) << archived.detail.toStdString();
    EXPECT_EQ(folderEntries(backupDir()), QStringList{QFileInfo(archivePath()).fileName()});
    EXPECT_EQ(entryNames(archivePath()), (QStringList{QStringLiteral("qarn_Case_data.db"), QStringLiteral("附件/"),
                                                      QStringLiteral("附件/说明.txt")}));
    EXPECT_TRUE(unzipTestPasses(archivePath()));

    const QString other = path(QStringLiteral("other/sqlite"));
    ASSERT_TRUE(QDir().mkpath(other));
    // The target already holds 3 patients of its own, so the restore has something to replace and
    // the two databases can be told apart.
    makeCaseDatabase(other + QStringLiteral("/qarn_Case_data.db"), 3, QStringLiteral("new"));
    const RestoreResult restored = restoreArchive(archivePath(), other, keepReplacedFolder());
    ASSERT_TRUE(restored.ok()) << errorName(restored.error) << restored.detail.toStdString();

    // The journal is not archived, and the database is compared by its rows below, so both leave
    // the hash comparison.
    auto expected = folderHashes(dataDir());
    expected.remove(QStringLiteral("qarn_Case_data.db-journal"));
    expected.remove(QStringLiteral("qarn_Case_data.db"));
    auto actual = folderHashes(other);
    actual.remove(QStringLiteral("qarn_Case_data.db"));
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(readCaseRows(other + QStringLiteral("/qarn_Case_data.db")), readCaseRows(database()));
    // readCaseRows gives an empty list on failure, so two failed reads would compare equal above;
    // the count rules that out.
    EXPECT_EQ(readCaseRows(database()).size(), 40);
    // The 3 patients the target held before give 6 rows, now in the folder that was set aside.
    EXPECT_EQ(readCaseRows(restored.replacedFolder + QStringLiteral("/qarn_Case_data.db")).size(), 6);
}

TEST_F(ArchiveTest, GivesTheSameArchiveWhateverTheThreadCount) {
    writeFile(dataDir() + QStringLiteral("/notes.txt"), mixedText(5 * 1024 * 1024));
    QByteArray first;
    for (const int threads : {1, 2, 5}) {
        ArchiveOptions options;
        options.threads = threads;
        ASSERT_TRUE(archiveDataFolder(dataDir(), archivePath(), options).ok());
        // The single-threaded archive is the reference for the others. Comparing inside
        // EXPECT_TRUE keeps megabytes of binary data out of a failure message.
        if (first.isEmpty())
            first = readFile(archivePath());
        else
            EXPECT_TRUE(readFile(archivePath()) == first) << threads << " threads";
    }
    EXPECT_TRUE(unzipTestPasses(archivePath()));
}

TEST_F(ArchiveTest, ReplacesAnArchiveOfTheSameName) {
    writeFile(archivePath(), "an older archive");
    ASSERT_TRUE(archiveDataFolder(dataDir(), archivePath()).ok());
    // One name in the folder means that neither a temporary file nor a renamed older archive
    // stayed behind.
    EXPECT_EQ(folderEntries(backupDir()), QStringList{QFileInfo(archivePath()).fileName()});
    EXPECT_TRUE(unzipTestPasses(archivePath()));
}

TEST_F(ArchiveTest, LeavesOutABackupFolderInsideTheDataFolder) {
    const QString inside = dataDir() + QStringLiteral("/backups");
    ASSERT_TRUE(QDir().mkpath(inside));
    writeFile(inside + QStringLiteral("/older.zip"), "an older archive");
    const QString archive = inside + QStringLiteral("/new.zip");
    ASSERT_TRUE(archiveDataFolder(dataDir(), archive).ok());
    // Neither the older archive nor an entry for its folder may appear; otherwise each backup
    // would carry the earlier ones along.
    EXPECT_EQ(entryNames(archive), QStringList{QStringLiteral("qarn_Case_data.db")});
}

TEST_F(ArchiveTest, Zip64EntriesReadBackWithOtherTools) {
    ArchiveOptions options;
    // A threshold of 0 forces the ZIP64 form on small files, so the test needs no entry of 4 GiB.
    options.zip64Threshold = 0;
    ASSERT_TRUE(archiveDataFolder(dataDir(), archivePath(), options).ok());
    const QByteArray bytes = readFile(archivePath());
    ASSERT_GT(bytes.size(), 34);
    // Zip fields are little-endian. The casts to uchar stop bytes above 127 from turning negative
    // where char is signed.
    const auto at16 = [&](int offset) {
        return static_cast<uchar>(bytes[offset]) | static_cast<uchar>(bytes[offset + 1]) << 8;
    };
    EXPECT_EQ(at16(4), 45) << "version needed for ZIP64";
    // The name follows the 30 fixed bytes of the header and its length stands at offset 26. For
    // qarn_Case_data.db that is 17, so the extra field starts at offset 47.
    EXPECT_EQ(at16(30 + at16(26)), 0x0001) << "ZIP64 extra field in the local header";
    EXPECT_TRUE(unzipTestPasses(archivePath()));

    // Only the parent is made, so this restore finds no data folder to replace and can use the
    // default options.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("other"))));
    const RestoreResult restored = restoreArchive(archivePath(), path(QStringLiteral("other/sqlite")));
    ASSERT_TRUE(restored.ok()) << errorName(restored.error) << restored.detail.toStdString();
    EXPECT_EQ(readCaseRows(path(QStringLiteral("other/sqlite/qarn_Case_data.db"))), readCaseRows(database()));
}

// The program may hold the database open, even inside a transaction: the archive holds what was
// committed, also when the commits still sit in a WAL file.
TEST_F(ArchiveTest, ArchivesTheCommittedStateOfADatabaseInUse) {
    // The order matters, because both rounds use the same database: the WAL round commits one more
    // row, which makes 41 after the 40 of the first.
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "WAL" : "rollback journal");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database().toUtf8().constData(), &db), SQLITE_OK);
        // Without automatic checkpoints the new row stays in the WAL file, so copying the main
        // file alone would lose it.
        const char* setup = wal ? "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                                  "INSERT INTO patient_info VALUES ('committed', '', 'c')"
                                : "PRAGMA journal_mode=DELETE";
        ASSERT_EQ(sqlite3_exec(db, setup, nullptr, nullptr, nullptr), SQLITE_OK);
        const QStringList committed = readCaseRows(database());
        // BEGIN IMMEDIATE takes the write lock at once, so the archive is made while another
        // connection holds it. The committed rows were read just before.
        ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO patient_info VALUES ('uncommitted', '', 'u')", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);

        const ArchiveResult archived = archiveDataFolder(dataDir(), archivePath());
        // The connection is cleaned up before the result is asserted, because a failed assertion
        // would leave the test with it open.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_TRUE(archived.ok()) << errorName(archived.error) << archived.detail.toStdString();
        const QString other = path(QStringLiteral("other/sqlite"));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("other"))));
        ASSERT_TRUE(restoreArchive(archivePath(), other, keepReplacedFolder()).ok());
        EXPECT_EQ(readCaseRows(other + QStringLiteral("/qarn_Case_data.db")), committed);
        EXPECT_EQ(committed.size(), wal ? 41 : 40);
        // The restored folder holds the database alone, without WAL or shared memory files beside
        // it.
        EXPECT_EQ(folderEntries(other), QStringList{QStringLiteral("qarn_Case_data.db")});
        // The next round restores to the same path and should again find nothing there.
        ASSERT_TRUE(QDir(path(QStringLiteral("other"))).removeRecursively());
    }
}

// Every failure leaves the data folder and the backup folder as they were: no temporary file, and
// under the final name either nothing or the older archive untouched.
TEST_F(ArchiveTest, FailuresLeaveNothingBehind) {
    // The arrange step may damage the folders, set options or redirect the data and archive paths;
    // olderArchive puts a file under the usual final name.
    struct Case {
        const char* label;
        ArchiveError expected;
        bool olderArchive;
        std::function<void(ArchiveTest&, ArchiveOptions&, QString& data, QString& archive)> arrange;
    };
    // The byte limits choose where writing fails: 0 at the first write, 100 early in the archive,
    // and the full size less 10 in the records that close it.
    const Case cases[] = {
        {"backup folder missing", ArchiveError::BackupFolderMissing, false,
         [](ArchiveTest& t, ArchiveOptions&, QString&, QString& archive) { archive = t.path("missing/a.zip"); }},
        {"data folder missing", ArchiveError::DataFolderMissing, true,
         [](ArchiveTest& t, ArchiveOptions&, QString& data, QString&) { data = t.path("run/missing"); }},
        {"no database", ArchiveError::DatabaseMissing, false,
         [](ArchiveTest& t, ArchiveOptions&, QString&, QString&) { QFile::remove(t.database()); }},
        {"database is no database", ArchiveError::SnapshotFailed, true,
         [](ArchiveTest& t, ArchiveOptions&, QString&, QString&) { writeFile(t.database(), QByteArray(5000, 'x')); }},
        {"first write fails", ArchiveError::WriteFailed, false,
         [](ArchiveTest&, ArchiveOptions& o, QString&, QString&) { o.failWriteAfterBytes = 0; }},
        {"write fails in the data", ArchiveError::WriteFailed, true,
         [](ArchiveTest&, ArchiveOptions& o, QString&, QString&) { o.failWriteAfterBytes = 100; }},
        {"write fails in the directory", ArchiveError::WriteFailed, false,
         [](ArchiveTest& t, ArchiveOptions& o, QString&, QString&) {
             ArchiveOptions plain;
             // A complete archive is made first to learn its size. It goes into the root, outside
             // both folders whose hashes are compared.
             const ArchiveResult whole = archiveDataFolder(t.dataDir(), t.path("whole.zip"), plain);
             ASSERT_TRUE(whole.ok());
             o.failWriteAfterBytes = whole.bytesOut - 10;
         }},
        {"cancelled while compressing", ArchiveError::Cancelled, true,
         [](ArchiveTest&, ArchiveOptions& o, QString&, QString&) {
             // Returning false from progress cancels, so the steps before compression still run.
             o.progress = [](Step s, qint64, qint64) { return s != Step::Compress; };
         }},
        {"cancelled while verifying", ArchiveError::Cancelled, false,
         [](ArchiveTest&, ArchiveOptions& o, QString&, QString&) {
             // Cancelling this late tests the clean-up after the data has been compressed.
             o.progress = [](Step s, qint64, qint64) { return s != Step::Verify; };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // All cases share one temporary root, so it is emptied, made again and filled by the
        // fixture's SetUp to keep one case from affecting the next.
        ASSERT_TRUE(QDir(root.path()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(root.path()));
        DataFolderTest::SetUp();
        ArchiveOptions options;
        QString data = dataDir();
        QString archive = archivePath();
        c.arrange(*this, options, data, archive);
        if (c.olderArchive) writeFile(archivePath(), "an older archive");
        // The hashes are taken after arranging, so the damage done on purpose belongs to the state
        // that must be kept.
        const auto dataBefore = folderHashes(dataDir());
        const auto backupsBefore = folderHashes(backupDir());

        const ArchiveResult result = archiveDataFolder(data, archive, options);
        // Comparing names makes a failure readable, and the std::string makes the comparison go by
        // text.
        EXPECT_EQ(errorName(result.error), std::string(errorName(c.expected)));
        // The hashes cover contents as well as names, so an older archive that was overwritten
        // would be noticed.
        EXPECT_EQ(folderHashes(backupDir()), backupsBefore);
        EXPECT_EQ(folderHashes(dataDir()), dataBefore);
    }
}

}  // namespace
}  // namespace qarn::archive
