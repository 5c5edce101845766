/*
 * Exercises a SQLite wrapper against real files in temporary folders: opening, transactions, table
 * creation, typed binding, cached statements, warnings and the change stamp. Most tests use a
 * fixture whose database is already open; those about opening and the change stamp build their
 * own. Changes go in through the wrapper, and many are read back over a separate read-only
 * connection, so they count only once they are committed to the file. Where a test runs a table of
 * cases, the cases share one database, so each has to leave it in a state the next one can start
 * from.
 */
#include "DatastoreTesting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>

namespace qarn::test {
namespace {

class DatabaseTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests may take an open
    // database for granted.
    void SetUp() override { ASSERT_TRUE(db.open(file.path(), true)); }
    // Reads over a second connection, so rows of a transaction still open in `db` do not show up.
    QString raw(const QString& sql) const { return rawValue(file.path(), sql); }

    // Members are destroyed in reverse order: `db` goes first, and only then does `file` remove
    // the folder beneath it.
    DatabaseFile file;
    Database db;
};

TEST(DatabaseOpen, CreatesOnlyWhenAsked) {
    DatabaseFile file;
    Database db;
    // A refused open must leave neither an empty file nor a half-open object behind, because the
    // same `db` opens the file successfully a moment later.
    EXPECT_FALSE(db.open(file.path(), false));
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(QFile::exists(file.path()));
    EXPECT_TRUE(db.open(file.path(), true));
    EXPECT_TRUE(QFile::exists(file.path()));
    EXPECT_TRUE(db.close());
    EXPECT_TRUE(db.open(file.path(), false));
}

TEST(DatabaseOpen, ChineseFileNameIsUtf8OnDisk) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("病例数据.db"));
    Database db;
    ASSERT_TRUE(db.open(path, true));
    // SQLite takes file names as UTF-8. Had the name been passed in a local 8-bit encoding, the
    // file could carry another name on disk, and QFile, which looks for the Unicode name, would
    // not find it.
    EXPECT_TRUE(QFile::exists(path));
}

TEST(DatabaseOpen, ClosedDatabaseRefusesEverythingButClose) {
    Database db;
    // Closing is a success with nothing to do, so callers may close twice; the calls below need a
    // connection and have to report failure without one.
    EXPECT_TRUE(db.close());
    EXPECT_FALSE(db.exec(QStringLiteral("SELECT 1")));
    EXPECT_FALSE(db.begin());
    EXPECT_FALSE(db.commit());
    EXPECT_FALSE(db.rollback());
    EXPECT_FALSE(db.tableExists(QStringLiteral("sqlite_master")));
    EXPECT_FALSE(db.createTable(QStringLiteral("t"), {{QStringLiteral("a"), 10, 0}}));
    EXPECT_FALSE(db.deleteAllRows(QStringLiteral("t")));
    EXPECT_FALSE(db.cachedStatement(QStringLiteral("SELECT 1")));
}

// EXTRA (3): the folder is synced after the journal is deleted (tests/powerloss shows why).
TEST_F(DatabaseTest, SyncsTheJournalsRemovalAndKeepsTheRollbackJournal) {
    // The setting belongs to a connection, so it is asked on the database's own one; rawValue
    // would report the setting of its own connection.
    Statement sync(db.connection(), QStringLiteral("PRAGMA synchronous"));
    ASSERT_TRUE(sync.step());
    EXPECT_EQ(sync.intValue(0), 3);
    Statement journal(db.connection(), QStringLiteral("PRAGMA journal_mode"));
    ASSERT_TRUE(journal.step());
    EXPECT_EQ(journal.text(0), QStringLiteral("delete"));
}

TEST_F(DatabaseTest, ExecStopsAtTheFirstFailingStatement) {
    // The second CREATE fails because `a` exists, so the third never runs. No transaction
    // surrounds the script, so what ran before the failure stays: `a` exists afterwards and `b`
    // does not.
    EXPECT_FALSE(db.exec(QStringLiteral("CREATE TABLE a (x);CREATE TABLE a (x);CREATE TABLE b (x);")));
    EXPECT_TRUE(db.tableExists(QStringLiteral("a")));
    EXPECT_FALSE(db.tableExists(QStringLiteral("b")));
    EXPECT_TRUE(db.exec(QStringLiteral("CREATE TABLE c (x);INSERT INTO c VALUES (1);")));
    EXPECT_EQ(raw(QStringLiteral("SELECT count(*) FROM c")), QStringLiteral("1"));
}

TEST_F(DatabaseTest, TransactionsCannotNestAndNeedToBeOpen) {
    EXPECT_FALSE(db.commit());
    EXPECT_FALSE(db.rollback());
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (x)")));
    ASSERT_TRUE(db.begin());
    EXPECT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES (1)")));
    // The refused begin must leave the first transaction untouched, so that the next insert still
    // belongs to it.
    EXPECT_FALSE(db.begin());
    EXPECT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES (2)")));
    // Closing discards everything since the first begin.
    EXPECT_TRUE(db.close());
    // Zero rows prove that 1 and 2 were in the same transaction. Had the second begin committed
    // the first, row 1 would have survived the close.
    EXPECT_EQ(raw(QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("0"));

    ASSERT_TRUE(db.open(file.path(), false));
    ASSERT_TRUE(db.begin());
    EXPECT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES (3)")));
    EXPECT_TRUE(db.commit());
    // The first commit used up the transaction, so a second one has nothing to commit and fails.
    EXPECT_FALSE(db.commit());
    ASSERT_TRUE(db.begin());
    EXPECT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES (4)")));
    EXPECT_TRUE(db.rollback());
    // Of the four inserted values only 3 was committed: 1 and 2 went with the close, 4 with the
    // rollback.
    EXPECT_EQ(raw(QStringLiteral("SELECT group_concat(x) FROM t")), QStringLiteral("3"));
}

// On a full disk SQLite may end the transaction itself; the rollback that follows has nothing left
// to undo and must say so as success, so that the save reports its own failure.
TEST_F(DatabaseTest, RollbackAfterSqliteEndedTheTransactionItselfSucceeds) {
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (x);INSERT INTO t VALUES (1);")));
    // Caps the file at its present number of pages, so that a write needing a new page fails as on
    // a full disk. The limit holds for one connection only and is therefore set through `db`,
    // while the count can be read from outside.
    ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA max_page_count = ") + raw(QStringLiteral("PRAGMA page_count"))));
    struct Case {
        const char* name;
        std::function<bool(Database&)> write;
    };
    // Both ways of writing are tried, because SQLite can end the transaction during either. A blob
    // of 100000 bytes is longer than SQLite's largest page of 65536 bytes, so it must ask for new
    // pages.
    const Case cases[] = {
        {"exec", [](Database& d) { return d.exec(QStringLiteral("INSERT INTO t VALUES (randomblob(100000))")); }},
        {"statement",
         [](Database& d) {
             CachedStatement insert = d.cachedStatement(QStringLiteral("INSERT INTO t VALUES (randomblob(?))"));
             // The chain gives false at the first step that fails, and the statement is released
             // when the lambda returns, before the rollback is tried.
             return insert && insert->bind(1, 100000) && insert->run();
         }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(db.begin()) << c.name;
        // One small row still fits into the existing pages, so the transaction has something to
        // lose when the large write fails.
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES (2)"))) << c.name;
        EXPECT_FALSE(c.write(db)) << c.name;
        // Without this state the rest of the round would test an ordinary rollback, so the test
        // stops here.
        ASSERT_FALSE(db.inTransaction()) << c.name << ": SQLite kept the transaction open";
        // The commit fails because row 2 is already gone, and it must not use up the one
        // successful rollback expected next.
        EXPECT_FALSE(db.commit()) << c.name;
        EXPECT_TRUE(db.rollback()) << c.name;
        // Only the row from before the transaction is left, which is also the starting point the
        // next case needs.
        EXPECT_EQ(raw(QStringLiteral("SELECT group_concat(x) FROM t")), QStringLiteral("1")) << c.name;
        // Only that one transaction was ended: a rollback with none begun still fails.
        EXPECT_FALSE(db.rollback()) << c.name;
    }
    // A full disk that SQLite answers by undoing only the statement leaves the transaction to roll back.
    ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA max_page_count = 100000;CREATE INDEX tx ON t (x);")));
    // The limit was raised to make room for the index, so it is set again to the file's new size.
    ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA max_page_count = ") + raw(QStringLiteral("PRAGMA page_count"))));
    ASSERT_TRUE(db.begin());
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES (2)")));
    // `t` holds 1 and 2 at this point, so the statement tries to add two large blobs and runs out
    // of pages.
    EXPECT_FALSE(db.exec(QStringLiteral("INSERT INTO t SELECT randomblob(100000) FROM t")));
    EXPECT_TRUE(db.inTransaction());
    // Here the rollback has real work: row 2 came from an earlier statement and is still pending
    // in the open transaction.
    EXPECT_TRUE(db.rollback());
    EXPECT_EQ(raw(QStringLiteral("SELECT group_concat(x) FROM t")), QStringLiteral("1"));
}

TEST_F(DatabaseTest, TableExistsIgnoresLetterCaseAndFindsViews) {
    ASSERT_TRUE(
        db.exec(QStringLiteral("CREATE TABLE Doctors (x);CREATE VIEW every_doctor AS SELECT * FROM Doctors;"
                               "CREATE INDEX doctor_index ON Doctors (x);")));
    EXPECT_TRUE(db.tableExists(QStringLiteral("doctors")));
    EXPECT_TRUE(db.tableExists(QStringLiteral("DOCTORS")));
    EXPECT_TRUE(db.tableExists(QStringLiteral("Every_Doctor")));
    // An index is listed in sqlite_master too, so finding the name there is not enough; its kind
    // has to be a table or a view.
    EXPECT_FALSE(db.tableExists(QStringLiteral("doctor_index")));
    EXPECT_FALSE(db.tableExists(QStringLiteral("doctor")));
    // Pasted into the query text, this name would close the string literal and make the condition
    // true for every row. Treated as a plain value, it matches no table.
    EXPECT_FALSE(db.tableExists(QStringLiteral("x' OR '1'='1")));
}

TEST_F(DatabaseTest, CreateTableDeclaresEachTypeCode) {
    struct Case {
        int code;
        int length;
        const char* declaration;
    };
    // A length appears only with the text codes and only when it is positive: code 10 with 20
    // gives TEXT(20), code 12 with -3 gives plain TEXT, and code 13 with 7 drops it. Code 0 leaves
    // the column without a type, and -1 makes it the primary key.
    const Case cases[] = {
        {0, 0, "c"},         {1, 0, "c INTEGER"}, {2, 0, "c INTEGER"}, {3, 0, "c INTEGER"},
        {4, 0, "c INTEGER"}, {7, 0, "c INTEGER"}, {5, 0, "c NUMERIC"}, {6, 0, "c NUMERIC"},
        {8, 0, "c TEXT"},    {10, 0, "c TEXT"},   {12, 0, "c TEXT"},   {10, 20, "c TEXT(20)"},
        {8, 5, "c TEXT(5)"}, {12, -3, "c TEXT"},  {11, 0, "c BLOB"},   {-1, 0, "c INTEGER PRIMARY KEY"},
        {9, 0, "c NONE"},    {13, 7, "c NONE"},   {-2, 0, "c NONE"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a table of its own, t1 to t19, because creating an existing name fails,
        // as the last check shows.
        const QString table = QStringLiteral("t%1").arg(++n);
        ASSERT_TRUE(db.createTable(table, {{QStringLiteral("c"), c.code, c.length}})) << c.code;
        // SQLite keeps the declaration as it was written, so even a stray space after a column
        // without a type would fail the comparison.
        EXPECT_EQ(raw(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(table)),
                  QStringLiteral("CREATE TABLE %1 (%2)").arg(table, QString::fromLatin1(c.declaration)))
            << c.code << " " << c.length;
    }
    EXPECT_TRUE(db.createTable(QStringLiteral("two"), {{QStringLiteral("a"), 10, 0}, {QStringLiteral("b"), 3, 0}}));
    EXPECT_EQ(raw(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'two'")),
              QStringLiteral("CREATE TABLE two (a TEXT, b INTEGER)"));
    EXPECT_FALSE(db.createTable(QStringLiteral("two"), {{QStringLiteral("a"), 10, 0}}));
}

TEST_F(DatabaseTest, DeleteAllRowsEmptiesOnlyThatTable) {
    ASSERT_TRUE(makeTable(db, QStringLiteral("a"), QStringLiteral("x"), {QStringLiteral("1"), QStringLiteral("2")}));
    ASSERT_TRUE(makeTable(db, QStringLiteral("b"), QStringLiteral("x"), {QStringLiteral("1")}));
    EXPECT_TRUE(db.deleteAllRows(QStringLiteral("a")));
    EXPECT_EQ(raw(QStringLiteral("SELECT count(*) FROM a")), QStringLiteral("0"));
    EXPECT_EQ(raw(QStringLiteral("SELECT count(*) FROM b")), QStringLiteral("1"));
    // A missing table is a failure and not the same as a table with no rows to delete.
    EXPECT_FALSE(db.deleteAllRows(QStringLiteral("missing")));
}

TEST_F(DatabaseTest, StatementBindsEachValueWithItsOwnType) {
    // The column has no declared type, so SQLite converts nothing on storing and typeof shows the
    // type that was bound.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (v)")));
    struct Case {
        SqlValue value;
        const char* type;
        const char* stored;
    };
    // Only the empty SqlValue becomes NULL; a null QString is stored as empty text and a null
    // QByteArray as an empty blob. The value 1 << 40 does not fit into 32 bits, so it comes back
    // whole only if it was bound as a 64-bit integer.
    const Case cases[] = {
        {SqlValue{}, "null", "<null>"},
        {SqlValue{7}, "integer", "7"},
        {SqlValue{std::int64_t{1} << 40}, "integer", "1099511627776"},
        {SqlValue{2.5}, "real", "2.5"},
        {SqlValue{QString()}, "text", ""},
        {SqlValue{QStringLiteral("it's")}, "text", "it's"},
        {SqlValue{QByteArray("\x01\x02", 2)}, "blob", "0102"},
        {SqlValue{QByteArray()}, "blob", ""},
    };
    for (const Case& c : cases) {
        // The read-back looks at the first row only, so the row of the previous case has to go
        // first.
        ASSERT_TRUE(db.deleteAllRows(QStringLiteral("t")));
        CachedStatement insert = db.cachedStatement(QStringLiteral("INSERT INTO t VALUES (?)"));
        ASSERT_TRUE(insert);
        ASSERT_TRUE(insert->bind(1, c.value));
        EXPECT_TRUE(insert->run());
        const QString type = QString::fromLatin1(c.type);
        EXPECT_EQ(raw(QStringLiteral("SELECT typeof(v) FROM t")), type);
        // The blob is read as hex, since its bytes are no readable text: 01 02 comes back as
        // "0102".
        const QString stored = raw(type == QLatin1String("blob") ? QStringLiteral("SELECT hex(v) FROM t")
                                                                 : QStringLiteral("SELECT v FROM t"));
        EXPECT_EQ(stored, QString::fromLatin1(c.stored)) << c.type;
    }
}

TEST_F(DatabaseTest, StatementRefusesTextAfterItsOneStatement) {
    EXPECT_TRUE(Statement(db.connection(), QStringLiteral("SELECT 1;")).isValid());
    // SQLite compiles just the first statement of a text and leaves the rest. Accepting this would
    // silently skip the DROP, so the whole text is refused, while a closing semicolon is fine.
    EXPECT_FALSE(Statement(db.connection(), QStringLiteral("SELECT 1; DROP TABLE x")).isValid());
    EXPECT_FALSE(Statement(db.connection(), QStringLiteral("SELEKT 1")).isValid());
    Connection closed;
    EXPECT_FALSE(Statement(closed, QStringLiteral("SELECT 1")).isValid());
    EXPECT_FALSE(db.cachedStatement(QStringLiteral("SELEKT 1")));
}

TEST_F(DatabaseTest, CachedStatementIsResetAndUnboundWhenItsScopeEnds) {
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (x);INSERT INTO t VALUES (1);INSERT INTO t VALUES (2);")));
    {
        CachedStatement first = db.cachedStatement(QStringLiteral("SELECT x, ? FROM t ORDER BY x"));
        ASSERT_TRUE(first);
        // Parameters count from 1 and result columns from 0, so this 5 would appear as column 1 of
        // each row.
        ASSERT_TRUE(first->bind(1, 5));
        ASSERT_TRUE(first->step());
    }
    // Left in the middle of its rows, it would keep its read open and writers out of the file.
    Database other;
    ASSERT_TRUE(other.open(file.path(), false));
    EXPECT_TRUE(other.exec(QStringLiteral("INSERT INTO t VALUES (3)")));

    CachedStatement again = db.cachedStatement(QStringLiteral("SELECT x, ? FROM t ORDER BY x"));
    // A statement not reset would go on to row 2, and one that kept its binding would return 5 in
    // column 1. Getting 1 and NULL shows that both were cleared.
    ASSERT_TRUE(again->step());
    EXPECT_EQ(again->intValue(0), 1);
    EXPECT_TRUE(again->isNull(1));
}

// Global because Qt's message handler is a plain function pointer and cannot carry a captured
// list.
QStringList loggedWarnings;

void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) loggedWarnings.append(message);
}

TEST_F(DatabaseTest, FailuresLogSqlitesTextWithTheStatement) {
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (x UNIQUE);INSERT INTO t VALUES (1);")));
    struct Case {
        const char* name;
        std::function<bool()> fail;
        const char* logged;
    };
    // Each entry fails at a different stage. The step case binds well and then repeats the unique
    // value 1, the bind case addresses parameter 2 of a statement that has one, and the open case
    // points into a folder that does not exist.
    const Case cases[] = {
        {"exec", [&] { return db.exec(QStringLiteral("DELETE FROM missing")); }, "no such table: missing"},
        {"prepare", [&] { return bool(db.cachedStatement(QStringLiteral("SELECT missing_column FROM t"))); },
         "no such column: missing_column"},
        {"step",
         [&] {
             CachedStatement insert = db.cachedStatement(QStringLiteral("INSERT INTO t VALUES (?)"));
             return insert->bind(1, 1) && insert->run();
         },
         "UNIQUE constraint failed: t.x"},
        {"bind", [&] { return db.cachedStatement(QStringLiteral("SELECT ?"))->bind(2, 1); }, "column index out of range"},
        {"open", [&] { return Database().open(file.path() + QStringLiteral(".missing/x.db"), true); },
         "unable to open database file"},
    };
    for (const Case& c : cases) {
        loggedWarnings.clear();
        // The handler is in place for this one call only and is put back before any check, so that
        // other messages are not swallowed.
        const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
        const bool succeeded = c.fail();
        qInstallMessageHandler(previous);
        EXPECT_FALSE(succeeded) << c.name;
        // Exactly one warning is wanted, so a failure must not be logged again on its way up. The
        // assertion also guards the access to element 0 below.
        ASSERT_EQ(loggedWarnings.size(), 1) << c.name;
        EXPECT_TRUE(loggedWarnings[0].contains(QLatin1String(c.logged))) << c.name << ": " << loggedWarnings[0].toStdString();
    }
}

TEST_F(DatabaseTest, SameCachedStatementUsedInsideItsOwnUseKeepsTheOuterPlace) {
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (x);INSERT INTO t VALUES (1);INSERT INTO t VALUES (2);")));
    const QString sql = QStringLiteral("SELECT x FROM t ORDER BY x");
    CachedStatement outer = db.cachedStatement(sql);
    ASSERT_TRUE(outer->step());
    {
        // The same text is requested while `outer` stands on row 1, so the inner use needs a
        // statement of its own. Sharing one would rewind or advance the outer one, and its next
        // step would not give 2.
        CachedStatement inner = db.cachedStatement(sql);
        ASSERT_TRUE(inner->step());
        EXPECT_EQ(inner->intValue(0), 1);
    }
    ASSERT_TRUE(outer->step());
    EXPECT_EQ(outer->intValue(0), 2);
}

TEST(DatabaseChangeStamp, MovesWithChangesFromThisAndOtherConnections) {
    DatabaseFile file;
    Database db;
    Database other;
    ASSERT_TRUE(db.open(file.path(), true));
    // The table is made before the first stamp is taken, so the later increases come from the
    // changes under test alone.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (x)")));
    ASSERT_TRUE(other.open(file.path(), false));
    const std::int64_t start = db.changeStamp();
    // Asking for the stamp must not move it, or each look would seem to be a change.
    EXPECT_EQ(db.changeStamp(), start);
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES (1)")));
    const std::int64_t afterOwn = db.changeStamp();
    // SQLite's data_version does not move for commits of the connection that asks, so own writes
    // need checking apart from those of `other`.
    EXPECT_GT(afterOwn, start);
    ASSERT_TRUE(other.exec(QStringLiteral("INSERT INTO t VALUES (2)")));
    const std::int64_t afterOther = db.changeStamp();
    EXPECT_GT(afterOther, afterOwn);
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE u (y)")));
    // A schema change has to move the stamp as well, although it alters no row of `t`.
    EXPECT_GT(db.changeStamp(), afterOther);
}

}  // namespace
}  // namespace qarn::test
