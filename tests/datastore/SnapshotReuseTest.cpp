/*
 * Changes two small tables through one connection, its cursors and a second connection, then
 * compares the rowids a re-opened cursor numbers with those read straight from the file. The
 * fixture's db hands out the snapshots, while other has the same file open and makes changes that
 * db does not carry out itself. In the long step test each step starts from the rows and the
 * re-opened cursor left by the step before. The other tests look at the snapshot itself: when it
 * can be used again, and what a cursor opened before a change still sees.
 */
#include "DatastoreTesting.h"

#include <gtest/gtest.h>

#include <functional>

namespace qarn::test {
namespace {

// Kept snapshots may only save work: after any change, from anywhere, a re-opened cursor
// must number exactly the rows the file holds.
class SnapshotReuseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.open(file.path(), true));
        ASSERT_TRUE(makeTable(db, QStringLiteral("first"), QStringLiteral("a INTEGER, b TEXT"),
                              {QStringLiteral("1, 'x'"), QStringLiteral("2, 'y'"), QStringLiteral("3, 'z'")}));
        ASSERT_TRUE(makeTable(db, QStringLiteral("second"), QStringLiteral("c TEXT"), {QStringLiteral("'p'")}));
        ASSERT_TRUE(allowTriggers(db));
        // An insert of 20 adds a second row holding 21. That row fails the WHEN test, so one
        // insert gives exactly two rows.
        ASSERT_TRUE(
            db.exec(QStringLiteral("CREATE TRIGGER twin AFTER INSERT ON first WHEN new.a = 20 "
                                   "BEGIN INSERT INTO first (a) VALUES (21); END")));
        ASSERT_TRUE(other.open(file.path(), false));
    }

    // Walks records 1 to count and joins their rowids: "1,2,3" for the starting table, an empty
    // string for an empty one. The walk leaves the cursor on its last record.
    static QString numbered(TableCursor& cursor) {
        QStringList rowids;
        for (int n = 1; n <= cursor.count(); ++n) {
            cursor.gotoRecord(n);
            rowids << QString::number(cursor.currentRowid());
        }
        return rowids.join(QLatin1Char(','));
    }
    QString inFile(const QString& table) const {
        // The inner ORDER BY sets the order of the list. Over no rows group_concat gives NULL,
        // which arrives as "<null>" and becomes an empty string so that it equals what numbered()
        // gives.
        const QString all = rawValue(
            file.path(),
            QStringLiteral("SELECT group_concat(rowid) FROM (SELECT rowid FROM %1 ORDER BY rowid)").arg(table));
        return all == QLatin1String("<null>") ? QString() : all;
    }
    void expectCursorsMatchTheFile(const char* step) {
        for (const QString& table : {QStringLiteral("first"), QStringLiteral("second")}) {
            TableCursor fresh;
            ASSERT_TRUE(fresh.open(table, db)) << step;
            EXPECT_EQ(numbered(fresh), inFile(table)) << step << " " << table.toStdString();
        }
        // The steps write through this member cursor, so it is opened again to give the next step
        // up-to-date numbers.
        ASSERT_TRUE(onFirst.open(QStringLiteral("first"), db)) << step;
        EXPECT_EQ(numbered(onFirst), inFile(QStringLiteral("first"))) << step;
    }
    static bool insertThrough(TableCursor& cursor, const SqlValue& value) {
        return cursor.addNew() && cursor.write(1, value) && cursor.update();
    }

    DatabaseFile file;
    Database db;
    Database other;
    TableCursor onFirst;
    TableCursor onSecond;
};

TEST_F(SnapshotReuseTest, UnchangedTableKeepsItsSnapshotUntilAnythingChanges) {
    ASSERT_TRUE(onFirst.open(QStringLiteral("first"), db));
    const auto kept = db.reusableSnapshot(QStringLiteral("first"));
    ASSERT_NE(kept, nullptr);
    ASSERT_TRUE(onFirst.open(QStringLiteral("first"), db));
    // Opening the unchanged table again kept the very same snapshot, and the lookup ignores the
    // case of the table name.
    EXPECT_EQ(db.reusableSnapshot(QStringLiteral("FIRST")), kept);

    // The write touches second, yet the snapshot of first is given up as well: a change to another
    // table is enough.
    ASSERT_TRUE(other.exec(QStringLiteral("UPDATE second SET c = 'q'")));
    EXPECT_EQ(db.reusableSnapshot(QStringLiteral("first")), nullptr);
    ASSERT_TRUE(onFirst.open(QStringLiteral("first"), db));
    ASSERT_TRUE(db.exec(QStringLiteral("UPDATE second SET c = 'r'")));
    EXPECT_EQ(db.reusableSnapshot(QStringLiteral("first")), nullptr);
    ASSERT_TRUE(onFirst.open(QStringLiteral("first"), db));
    ASSERT_TRUE(db.close());
    ASSERT_TRUE(db.open(file.path(), false));
    EXPECT_EQ(db.reusableSnapshot(QStringLiteral("first")), nullptr);
}

TEST_F(SnapshotReuseTest, EveryKindOfChangeIsSeenOnReopening) {
    struct Step {
        const char* name;
        std::function<bool()> run;
    };
    // Order matters, as the rowids of first show: 1,2,3 grow to 1..6 by the fourth step, and the
    // cursor delete of record 2 leaves 1,3,4,5,6. The later insert with rowid 0 must become record
    // 1 rather than the last one.
    const std::vector<Step> steps = {
        {"insert through a cursor", [&] { return insertThrough(onFirst, 4); }},
        {"insert on another table",
         [&] { return onSecond.open(QStringLiteral("second"), db) && insertThrough(onSecond, QStringLiteral("s")); }},
        {"insert by another connection",
         [&] { return other.exec(QStringLiteral("INSERT INTO first VALUES (9, 'o')")); }},
        {"insert by exec", [&] { return db.exec(QStringLiteral("INSERT INTO first VALUES (10, 'e')")); }},
        {"delete through a cursor", [&] { return onFirst.gotoRecord(2) && onFirst.deleteCurrent(); }},
        {"edit through a cursor",
         [&] {
             return onFirst.first() && onFirst.edit() && onFirst.write(2, QStringLiteral("w")) && onFirst.update();
         }},
        {"rolled back insert",
         [&] {
             TableCursor inside;
             const bool ok = db.begin() && insertThrough(onFirst, 11) && inside.open(QStringLiteral("first"), db) &&
                             inside.count() == onFirst.count();
             // The rollback runs before ok is looked at, so a failed step does not leave the
             // transaction open for the next one.
             return db.rollback() && ok;
         }},
        {"savepoint rolled back",
         [&] {
             TableCursor inside;
             const bool ok = db.exec(QStringLiteral("SAVEPOINT s")) && insertThrough(onFirst, 12) &&
                             inside.open(QStringLiteral("first"), db);
             // ROLLBACK TO undoes the insert but leaves the savepoint standing; RELEASE then ends
             // it.
             return db.exec(QStringLiteral("ROLLBACK TO s")) && db.exec(QStringLiteral("RELEASE s")) && ok;
         }},
        {"delete and insert elsewhere keep the count",
         [&] {
             // Rowid 1 goes and 7 comes, so 1,3,4,5,6 becomes 3,4,5,6,7. Five rows before and
             // after: comparing counts would miss this change.
             return other.exec(
                 QStringLiteral("DELETE FROM first WHERE rowid = (SELECT min(rowid) FROM first);"
                                "INSERT INTO first VALUES (13, 'n')"));
         }},
        {"insert that a trigger doubles", [&] { return insertThrough(onFirst, 20); }},
        {"insert after another connection's insert",
         [&] {
             // The cursor's own insert follows a row its snapshot lacks, so adding just the new
             // rowid to the old snapshot would lose one.
             return other.exec(QStringLiteral("INSERT INTO first VALUES (30, 'o')")) && insertThrough(onFirst, 31);
         }},
        {"table dropped and made again",
         [&] { return db.exec(QStringLiteral("DROP TABLE second;CREATE TABLE second (c TEXT, d TEXT)")); }},
        {"insert with explicit rowid below the others",
         [&] { return db.exec(QStringLiteral("INSERT INTO first (rowid, a) VALUES (0, 0)")); }},
        {"all rows deleted", [&] { return db.deleteAllRows(QStringLiteral("first")); }},
        {"insert into an emptied table", [&] { return insertThrough(onFirst, 14); }},
    };
    ASSERT_TRUE(onFirst.open(QStringLiteral("first"), db));
    expectCursorsMatchTheFile("start");
    for (const Step& step : steps) {
        ASSERT_TRUE(step.run()) << step.name;
        expectCursorsMatchTheFile(step.name);
    }
    // The columns must come from the new declaration, not from the one-column table that was
    // dropped.
    TableCursor second;
    ASSERT_TRUE(second.open(QStringLiteral("second"), db));
    EXPECT_EQ(second.columnNames(), QStringList({"c", "d"}));
}

TEST_F(SnapshotReuseTest, ACursorHoldingTheOldSnapshotKeepsItsNumbers) {
    TableCursor reader;
    ASSERT_TRUE(reader.open(QStringLiteral("first"), db));
    ASSERT_TRUE(onFirst.open(QStringLiteral("first"), db));
    ASSERT_TRUE(onFirst.gotoRecord(1));
    ASSERT_TRUE(onFirst.deleteCurrent());
    EXPECT_EQ(onFirst.count(), 2);
    // The delete renumbers onFirst alone: its record 1 is now rowid 2, while reader still counts
    // three and keeps rowid 2 as record 2.
    EXPECT_EQ(reader.count(), 3);
    ASSERT_TRUE(reader.gotoRecord(1));
    EXPECT_EQ(reader.readText(2), QString());  // its row is gone from the file
    ASSERT_TRUE(reader.gotoRecord(2));
    EXPECT_EQ(reader.readText(2), QStringLiteral("y"));
}

}  // namespace
}  // namespace qarn::test
