/*
 * Checks a database file for damage in the background and tests what follows from each outcome.
 * One test overwrites a page, waits for the damage to be reported and then tries every listed way
 * of writing, comparing the file's hash to prove that nothing got through. Another saves while the
 * check holds its read lock and expects an intact file to stay writable. The result arrives
 * through the event loop, so its receiver is connected before the check starts and the loop runs
 * while a test waits.
 */
#include "DatastoreTesting.h"

#include "datastore/IntegrityCheck.h"
#include "datastore/Schema.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <memory>
#include <optional>

namespace qarn::test {
namespace {

using Result = BackgroundIntegrityCheck::Result;

// Catches the check's result from its start on.
class ResultOf {
public:
    explicit ResultOf(BackgroundIntegrityCheck& check) {
        // The lambda keeps `this`, so the object has to stay where it is; using `loop_` as context
        // ends the connection along with it.
        QObject::connect(&check, &BackgroundIntegrityCheck::finished, &loop_, [this](Result result) {
            result_ = result;
            loop_.quit();
        });
    }
    bool arrived() const { return result_.has_value(); }
    Result wait() {
        // The result may have arrived already. Entering the loop then would wait for a signal that
        // does not come again, until the timeout.
        if (!result_) {
            QTimer::singleShot(120000, &loop_, &QEventLoop::quit);
            loop_.exec();
        }
        EXPECT_TRUE(result_.has_value()) << "no result in time";
        // After a timeout the caller gets NotChecked, which equals neither of the outcomes the
        // tests expect.
        return result_.value_or(Result::NotChecked);
    }

private:
    QEventLoop loop_;
    std::optional<Result> result_;
};

// A program database just above the size that gets only the structure check when opened,
// its cases written in bulk so that it is made in a moment.
class LargeDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openDatabaseFile(db, file.path()));
        ASSERT_EQ(createMissingTables(db), QString());
        db.close();
        // 500 random bytes in hex are 1000 characters, so the first part alone fills the size
        // limit, and 2000 further rows add about two million bytes on top.
        const qint64 rows = fullOpeningCheckBytes / 1000 + 2000;
        // Journal and syncing are off for speed; a crash here would cost only a temporary file.
        ASSERT_TRUE(rawExec(file.path(), QStringLiteral("PRAGMA journal_mode=OFF;PRAGMA synchronous=OFF;"
                                                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                                        "FROM n WHERE i < %1) INSERT INTO cases (treatment_id, "
                                                        "chief_complaint) SELECT i, hex(randomblob(500)) FROM n;")
                                             .arg(rows)));
        ASSERT_GT(QFile(file.path()).size(), fullOpeningCheckBytes);
    }

    // Overwrites a page in the middle of the cases with garbage; the header and the schema stay whole.
    void damageAPageInTheMiddle() {
        const qint64 pageSize = rawValue(file.path(), QStringLiteral("PRAGMA page_size")).toLongLong();
        const qint64 pages = rawValue(file.path(), QStringLiteral("PRAGMA page_count")).toLongLong();
        QFile data(file.path());
        ASSERT_TRUE(data.open(QIODevice::ReadWrite));
        // Whole pages are skipped, so the write starts on a page boundary. With 1000 pages of 4096
        // bytes the offset is 500 * 4096 = 2048000, the start of page 501.
        ASSERT_TRUE(data.seek((pages / 2) * pageSize));
        QByteArray garbage(int(pageSize), '\0');
        // The pattern is the same on each run. Its first byte is 11, which is none of SQLite's
        // b-tree page types (2, 5, 10 and 13).
        for (int i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 37 + 11) % 251);
        ASSERT_EQ(data.write(garbage), pageSize);
    }

    // Feeds the file to the hash as a stream, without holding it in memory as a whole.
    QByteArray hash() const {
        QFile data(file.path());
        if (!data.open(QIODevice::ReadOnly)) return {};
        QCryptographicHash sha(QCryptographicHash::Sha256);
        sha.addData(&data);
        return sha.result();
    }

    Application application;
    DatabaseFile file;
    Database db;
};

TEST_F(LargeDatabaseTest, ADamagedPageIsFoundAndEveryWriteIsThenRefused) {
    damageAPageInTheMiddle();
    // The opening check alone does not see it.
    ASSERT_TRUE(openDatabaseFile(db, file.path()));
    // Writing still works at this point, which shows that the later refusals come from the check's
    // result and not from the damage itself.
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO doctors (name) VALUES ('before')")));

    BackgroundIntegrityCheck check(db);
    ResultOf result(check);
    ASSERT_TRUE(check.start());
    EXPECT_FALSE(check.start());
    EXPECT_EQ(result.wait(), Result::Damaged);
    EXPECT_FALSE(check.isRunning());
    EXPECT_TRUE(db.isDamaged());

    TableCursor cursor;
    // The cursor is open before the writes are tried, so its own add, edit and delete have to be
    // refused too.
    ASSERT_TRUE(selectTable(cursor, db, DoctorsTable));
    ASSERT_TRUE(cursor.first());
    // Taken after the last permitted insert, so from here on the file must not change by a single
    // byte.
    const QByteArray before = hash();
    struct Case {
        const char* name;
        std::function<bool()> write;
    };
    const Case writes[] = {
        {"insert", [&] { return db.exec(QStringLiteral("INSERT INTO doctors (name) VALUES ('after')")); }},
        {"update", [&] { return db.exec(QStringLiteral("UPDATE doctors SET name = 'x'")); }},
        {"create",
         [&] {
             return db.createTable(QStringLiteral("extra"), {{QStringLiteral("a"), 10, 0}});
         }},
        {"delete all", [&] { return db.deleteAllRows(QStringLiteral("doctors")); }},
        {"begin", [&] { return db.begin(); }},
        {"statement",
         [&] {
             CachedStatement insert = db.cachedStatement(QStringLiteral("INSERT INTO doctors (name) VALUES (?)"));
             return insert && insert->bind(1, QStringLiteral("after")) && insert->run();
         }},
        {"cursor add", [&] { return cursor.addNew() && cursor.write(1, QStringLiteral("after")) && cursor.update(); }},
        {"cursor edit",
         [&] { return cursor.first() && cursor.edit() && cursor.write(1, QStringLiteral("x")) && cursor.update(); }},
        {"cursor delete", [&] { return cursor.first() && cursor.deleteCurrent(); }},
    };
    // A chain may be refused at any of its steps; the hash at the end shows that no earlier step
    // reached the file.
    for (const Case& c : writes) EXPECT_FALSE(c.write()) << c.name;
    // Reads go on, and re-opening (as a backup does) does not lift the refusal.
    EXPECT_EQ(rawValue(file.path(), QStringLiteral("SELECT group_concat(name) FROM doctors")),
              QStringLiteral("before"));
    cursor.close();
    // The damage has to be remembered beyond the connection, or opening the file again would make
    // it writable.
    ASSERT_TRUE(openDatabaseFile(db, file.path()));
    EXPECT_TRUE(db.tableExists(QStringLiteral("doctors")));
    EXPECT_FALSE(db.exec(QStringLiteral("INSERT INTO doctors (name) VALUES ('after')")));
    EXPECT_EQ(hash(), before);
}

// True while another connection holds a lock on the file that keeps a writer from committing.
bool someoneReads(const QString& path) {
    sqlite3* probe = nullptr;
    int result = sqlite3_open_v2(path.toUtf8().constData(), &probe, SQLITE_OPEN_READWRITE, nullptr);
    // BEGIN EXCLUSIVE fails even when others only read, whereas BEGIN IMMEDIATE would succeed
    // beside a reader and miss the check.
    if (result == SQLITE_OK) result = sqlite3_exec(probe, "BEGIN EXCLUSIVE;ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(probe);
    return result == SQLITE_BUSY;
}

// The check reads the whole file under a shared lock; a save meanwhile must not fail on it.
TEST_F(LargeDatabaseTest, SavesWhileTheCheckReadsSucceedAndAnIntactFileStaysWritable) {
    ASSERT_TRUE(openDatabaseFile(db, file.path()));
    BackgroundIntegrityCheck check(db);
    ResultOf result(check);
    ASSERT_TRUE(check.start());
    QElapsedTimer waited;
    waited.start();
    while (!someoneReads(file.path())) {
        // Gives up when the check has ended or a minute has passed, since the saves below would
        // then not overlap with its reading.
        ASSERT_TRUE(check.isRunning() && !result.arrived() && waited.elapsed() < 60000) << "the check never read";
    }
    for (int save = 0; save < 3; ++save) {
        ASSERT_TRUE(db.begin());
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO doctors (name) VALUES ('during')")));
        EXPECT_TRUE(db.commit()) << "save " << save;
        // A failed commit can leave the transaction open, which would make the next begin fail as
        // well; rolling back keeps the three saves independent.
        if (db.inTransaction()) db.rollback();
    }
    EXPECT_EQ(rawValue(file.path(), QStringLiteral("SELECT count(*) FROM doctors")), QStringLiteral("3"));
    // The check has to reach its verdict despite the three commits that came in between.
    EXPECT_EQ(result.wait(), Result::Intact);
    EXPECT_FALSE(db.isDamaged());
    EXPECT_TRUE(db.exec(QStringLiteral("INSERT INTO doctors (name) VALUES ('after')")));
}

TEST(BackgroundIntegrityCheck, NeedsAnOpenDatabase) {
    Database db;
    BackgroundIntegrityCheck check(db);
    EXPECT_FALSE(check.start());
    EXPECT_FALSE(check.isRunning());
}

}  // namespace
}  // namespace qarn::test
