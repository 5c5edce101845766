/*
 * Drives a TableCursor over the program's tables and checks both what it reports and what ends up
 * in the file. Opening takes a snapshot of the rowids, which gives records their numbers from 1 to
 * count; 0 means no current record and count + 1 means past the end. Moves and finds work on those
 * numbers, while reads fetch values from the database when called. Writing goes from addNew() or
 * edit() through write() to update(), and the tests follow the mode, the pending values and the
 * current number along that path, including failures.
 */
#include "DatastoreTesting.h"

#include "datastore/Schema.h"

#include <gtest/gtest.h>

namespace qarn::test {
namespace {

using Mode = TableCursor::Mode;

// A program database whose diagnosis_phrases hold `rows` phrases with the given locations.
class TableCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openDatabaseFile(db, file.path()));
        ASSERT_EQ(createMissingTables(db), QString());
    }
    // Rows get rowids 1, 2, 3 and so on in the order given, so in a fresh table record n has
    // locations[n - 1] and the text "phrase n". Call this before selectPhrases(), because rows
    // added later are not in the cursor's snapshot.
    void addPhrases(const std::vector<int>& locations) {
        for (std::size_t i = 0; i < locations.size(); ++i)
            ASSERT_TRUE(db.exec(
                QStringLiteral("INSERT INTO diagnosis_phrases VALUES (%1, 'phrase %2')").arg(locations[i]).arg(i + 1)));
    }
    void selectPhrases() { ASSERT_TRUE(selectTable(cursor, db, DiagnosisPhrasesTable)); }
    // Reads by file path instead of through the cursor, so a check sees what was stored and not
    // what the cursor holds.
    QString raw(const QString& sql) const { return rawValue(file.path(), sql); }

    DatabaseFile file;
    Database db;
    TableCursor cursor;
};

TEST_F(TableCursorTest, FreshlySelectedCursorHasNoCurrentRecord) {
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO cases (treatment_id) VALUES ('A1')")));
    ASSERT_TRUE(selectTable(cursor, db, CasesTable));
    EXPECT_EQ(cursor.mode(), Mode::Browse);
    EXPECT_EQ(cursor.count(), 1);
    // Selecting does not move to the first record even when there is one, so reads give empty text
    // until a move or find succeeds.
    EXPECT_EQ(cursor.currentNumber(), 0);
    EXPECT_EQ(cursor.readText(1), QString());
    EXPECT_EQ(cursor.columnCount(), 21);
    // The name list counts from 0 but read and write ordinals count from 1, so index 11 is column
    // 12.
    EXPECT_EQ(cursor.columnNames().at(11), QStringLiteral("visit_date"));
}

TEST_F(TableCursorTest, SelectTableOpensByIdAndRejectsOthers) {
    for (int id = 1; id <= 13; ++id) {
        ASSERT_TRUE(selectTable(cursor, db, id)) << id;
        // Ids start at 1 and the table list at 0, hence id - 1.
        EXPECT_EQ(cursor.tableName(), programTables()[id - 1].name);
        EXPECT_EQ(cursor.tableName(), tableNameOf(id));
    }
    EXPECT_FALSE(selectTable(cursor, db, 14));
    EXPECT_FALSE(selectTable(cursor, db, -1));
    EXPECT_EQ(tableNameOf(0), QString());
    EXPECT_EQ(tableNameOf(14), QString());
    // This id succeeds without opening a table: it closes the cursor, unlike 14 and -1, which are
    // refused.
    EXPECT_TRUE(selectTable(cursor, db, CloseTable));
    EXPECT_EQ(cursor.mode(), Mode::Closed);
}

TEST_F(TableCursorTest, OpenFailsAndLeavesTheCursorClosed) {
    // The cursor starts out open so that the failed open can be seen to close it rather than leave
    // the earlier table selected.
    selectPhrases();
    EXPECT_FALSE(cursor.open(QStringLiteral("missing"), db));
    EXPECT_EQ(cursor.mode(), Mode::Closed);
    EXPECT_EQ(cursor.count(), 0);
    EXPECT_FALSE(cursor.open(QString(), db));
    Database closed;
    EXPECT_FALSE(selectTable(cursor, closed, DoctorsTable));
    EXPECT_EQ(cursor.mode(), Mode::Closed);
}

TEST_F(TableCursorTest, EmptyTable) {
    selectPhrases();
    EXPECT_EQ(cursor.count(), 0);
    EXPECT_FALSE(cursor.first());
    // The failed first() still moves: with count 0, record 1 is already the place past the end.
    // The find below then fails and stays there.
    EXPECT_EQ(cursor.currentNumber(), 1);
    EXPECT_FALSE(cursor.find(QStringLiteral("location = ?"), {0}));
    EXPECT_EQ(cursor.currentNumber(), 1);
}

TEST_F(TableCursorTest, MovesAtTheEdges) {
    addPhrases({0, 0, 0});
    selectPhrases();
    struct Step {
        int target;  // -1: next()
        bool result;
        int current;
    };
    // With three records the current number stays within 0 to 4. Targets outside are pulled to the
    // nearer end, so -5 gives 0 and 9 gives 4, and next() at 4 stays at 4. Both ends return false
    // because no record is there, but a later move back to 2 or 1 works.
    const Step steps[] = {
        {-1, true, 1}, {-1, true, 2},  {3, true, 3}, {-1, false, 4}, {-1, false, 4},
        {0, false, 0}, {-5, false, 0}, {2, true, 2}, {9, false, 4},  {1, true, 1},
    };
    for (const Step& step : steps) {
        const bool result = step.target == -1 ? cursor.next() : cursor.gotoRecord(step.target);
        EXPECT_EQ(result, step.result) << step.target;
        EXPECT_EQ(cursor.currentNumber(), step.current) << step.target;
    }
    // Past the end a find fails at once and leaves current there.
    ASSERT_FALSE(cursor.gotoRecord(4));
    EXPECT_FALSE(cursor.find(QStringLiteral("location = ?"), {0}));
    EXPECT_EQ(cursor.currentNumber(), 4);
    EXPECT_EQ(cursor.readText(2), QString());
}

TEST_F(TableCursorTest, FindStartsAtTheCurrentRecord) {
    // Records 1 and 3 match location 0, and record 2 does not.
    addPhrases({0, 1, 0});
    selectPhrases();
    const QString condition = QStringLiteral("location = ?");
    EXPECT_TRUE(cursor.find(condition, {0}));  // from 0: the first match of the table
    EXPECT_EQ(cursor.currentNumber(), 1);
    EXPECT_TRUE(cursor.first());
    EXPECT_TRUE(cursor.find(condition, {0}));
    EXPECT_EQ(cursor.currentNumber(), 1);
    EXPECT_TRUE(cursor.find(condition, {0}));  // no move: the same record again
    EXPECT_EQ(cursor.currentNumber(), 1);
    // A find includes the current record, so reaching the next match takes a next() first: from 1
    // to 2, and the find then goes on to 3.
    EXPECT_TRUE(cursor.next());
    EXPECT_TRUE(cursor.find(condition, {0}));
    EXPECT_EQ(cursor.currentNumber(), 3);
    EXPECT_FALSE(cursor.find(condition, {1}));  // record 2 lies behind
    EXPECT_EQ(cursor.currentNumber(), 3);
    // An empty condition and one that SQLite cannot prepare both fail like a missing match,
    // without moving the cursor.
    EXPECT_FALSE(cursor.find(QString(), {}));
    EXPECT_FALSE(cursor.find(QStringLiteral("no_such_column = 1")));
    EXPECT_EQ(cursor.currentNumber(), 3);
}

TEST_F(TableCursorTest, FindIgnoresRowsOutsideTheSnapshot) {
    addPhrases({0});
    selectPhrases();
    // The row matches in the file but has no number in the snapshot, so the find has no record to
    // move to.
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO diagnosis_phrases VALUES (5, 'late')")));
    EXPECT_FALSE(cursor.find(QStringLiteral("location = ?"), {5}));
    EXPECT_EQ(cursor.currentNumber(), 0);
}

TEST_F(TableCursorTest, ConditionValuesAreBound) {
    ASSERT_TRUE(
        db.exec(QStringLiteral("INSERT INTO patient_info (name, phone) VALUES ('O''Brien', '1');"
                               "INSERT INTO patient_info (name, phone) VALUES ('张三', '2');")));
    ASSERT_TRUE(selectTable(cursor, db, PatientInfoTable));
    EXPECT_TRUE(cursor.find(QStringLiteral("name = ?"), {QStringLiteral("O'Brien")}));
    EXPECT_EQ(cursor.readText(6), QStringLiteral("1"));
    // Back to 0, since a find starts at the current record and would skip earlier rows. The move
    // returns false, as 0 is not a record.
    cursor.gotoRecord(0);
    EXPECT_TRUE(cursor.find(QStringLiteral("name = ? AND phone = ?"), {QStringLiteral("张三"), QStringLiteral("2")}));
    EXPECT_EQ(cursor.currentNumber(), 2);
    cursor.gotoRecord(0);
    // As a bound value the text is compared whole with each name. Pasted into the SQL, its OR part
    // would match every row.
    EXPECT_FALSE(cursor.find(QStringLiteral("name = ?"), {QStringLiteral("x' OR '1'='1")}));
    EXPECT_EQ(cursor.currentNumber(), 0);
}

TEST_F(TableCursorTest, ReadsConvertTheWaySqliteDoes) {
    // The column has no declared type, so SQLite stores each value as given: the first row is an
    // integer and the second is text, yet both must read alike.
    ASSERT_TRUE(makeTable(db, QStringLiteral("mixed"), QStringLiteral("v"),
                          {QStringLiteral("42"), QStringLiteral("'42'"), QStringLiteral("'12abc'"),
                           QStringLiteral("'abc'"), QStringLiteral("NULL"), QStringLiteral("' 7'"),
                           QStringLiteral("3.9"), QStringLiteral("'-5'"), QStringLiteral("''")}));
    ASSERT_TRUE(cursor.open(QStringLiteral("mixed"), db));
    struct Case {
        const char* text;
        int number;
    };
    // Number reads take the leading numeric part: "12abc" gives 12, " 7" gives 7, 3.9 is cut to 3,
    // and "abc", NULL and empty text give 0. As text, NULL and '' both read as empty.
    const Case cases[] = {{"42", 42}, {"42", 42}, {"12abc", 12}, {"abc", 0}, {"", 0},
                          {" 7", 7},  {"3.9", 3}, {"-5", -5},    {"", 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(cursor.next());
        EXPECT_EQ(cursor.readText(1), QString::fromLatin1(c.text)) << cursor.currentNumber();
        EXPECT_EQ(cursor.readInt(1), c.number) << cursor.currentNumber();
    }
    // The table has one column, so ordinals 0 and 2 lie just outside it; reads there give empty
    // text or 0.
    EXPECT_EQ(cursor.readText(0), QString());
    EXPECT_EQ(cursor.readText(2), QString());
    EXPECT_EQ(cursor.readInt(2), 0);
}

TEST_F(TableCursorTest, ReadsSeeTheDatabaseAtTheMomentOfTheCall) {
    addPhrases({0, 0});
    selectPhrases();
    ASSERT_TRUE(cursor.gotoRecord(2));
    ASSERT_TRUE(db.exec(QStringLiteral("UPDATE diagnosis_phrases SET phrase = 'changed' WHERE location = 0")));
    EXPECT_EQ(cursor.readText(2), QStringLiteral("changed"));
    ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM diagnosis_phrases")));
    EXPECT_EQ(cursor.readText(2), QString());
    EXPECT_EQ(cursor.readInt(1), 0);
    // The count comes from the snapshot and stays at 2, although both rows are gone and their
    // reads give empty text and 0.
    EXPECT_EQ(cursor.count(), 2);
}

TEST_F(TableCursorTest, InsertKeepsTheCurrentNumberAndLeavesOtherColumnsNull) {
    ASSERT_TRUE(selectTable(cursor, db, PatientInfoTable));
    ASSERT_TRUE(cursor.addNew());
    EXPECT_EQ(cursor.mode(), Mode::Add);
    EXPECT_TRUE(cursor.write(1, QStringLiteral("李四")));
    EXPECT_TRUE(cursor.write(2, 1));
    EXPECT_TRUE(cursor.write(3, QStringLiteral("45")));  // numeric text into INTEGER
    EXPECT_TRUE(cursor.update());
    EXPECT_EQ(cursor.mode(), Mode::Browse);
    EXPECT_EQ(cursor.count(), 1);
    EXPECT_EQ(cursor.currentNumber(), 0);
    // The text "45" becomes an integer through the column's INTEGER type, and columns that were
    // not written are NULL rather than empty text or 0. The expected string is the three type
    // names run together.
    EXPECT_EQ(raw(QStringLiteral("SELECT typeof(age) || typeof(nation) || typeof(backup5) FROM patient_info")),
              QStringLiteral("integernullnull"));
    ASSERT_TRUE(cursor.first());
    EXPECT_EQ(cursor.readInt(3), 45);
    EXPECT_EQ(cursor.readText(4), QString());
    EXPECT_EQ(cursor.readInt(5), 0);

    // An insert from record 1 leaves record 1 current; the new row is the last record.
    ASSERT_TRUE(cursor.addNew());
    ASSERT_TRUE(cursor.write(1, QStringLiteral("王五")));
    ASSERT_TRUE(cursor.update());
    EXPECT_EQ(cursor.count(), 2);
    EXPECT_EQ(cursor.currentNumber(), 1);
    EXPECT_EQ(cursor.readText(1), QStringLiteral("李四"));
    ASSERT_TRUE(cursor.gotoRecord(2));
    EXPECT_EQ(cursor.readText(1), QStringLiteral("王五"));
}

TEST_F(TableCursorTest, EditKeepsTheRecordAndEmptyTextEmpties) {
    ASSERT_TRUE(
        db.exec(QStringLiteral("INSERT INTO patient_info (name, gender, age) VALUES ('a', 0, 30);"
                               "INSERT INTO patient_info (name, gender, age) VALUES ('b', 1, 31);"
                               "INSERT INTO patient_info (name, gender, age) VALUES ('c', 0, 32);")));
    ASSERT_TRUE(selectTable(cursor, db, PatientInfoTable));
    ASSERT_TRUE(cursor.gotoRecord(2));
    ASSERT_TRUE(cursor.edit());
    EXPECT_EQ(cursor.mode(), Mode::Edit);
    ASSERT_TRUE(cursor.write(3, 40));
    // A null QString is stored as empty text, not as NULL, which the typeof check below confirms.
    ASSERT_TRUE(cursor.write(1, QString()));
    ASSERT_TRUE(cursor.update());
    EXPECT_EQ(cursor.currentNumber(), 2);
    EXPECT_EQ(cursor.count(), 3);
    EXPECT_EQ(cursor.readInt(3), 40);
    EXPECT_EQ(cursor.readInt(2), 1);  // not written: unchanged
    EXPECT_EQ(raw(QStringLiteral("SELECT typeof(name) || ':' || name FROM patient_info WHERE rowid = 2")),
              QStringLiteral("text:"));
    // Row order shows that just the second row changed: 31 became 40, with 30 and 32 left as they
    // were.
    EXPECT_EQ(raw(QStringLiteral("SELECT group_concat(age) FROM patient_info")), QStringLiteral("30,40,32"));
}

TEST_F(TableCursorTest, ChineseTextIsStoredAsUtf8) {
    const QString text = QStringLiteral("腰椎间盘突出，右下肢放射痛");
    ASSERT_TRUE(selectTable(cursor, db, DiagnosisPhrasesTable));
    ASSERT_TRUE(cursor.addNew());
    ASSERT_TRUE(cursor.write(1, 3));
    ASSERT_TRUE(cursor.write(2, text));
    ASSERT_TRUE(cursor.update());
    ASSERT_TRUE(cursor.first());
    EXPECT_EQ(cursor.readText(2), text);
    // Comparing the hex of the stored bytes rules out an encoding error that a write and a read
    // could cancel out between them. SQLite's hex() gives capitals, hence toUpper().
    EXPECT_EQ(raw(QStringLiteral("SELECT hex(phrase) FROM diagnosis_phrases")),
              QString::fromLatin1(text.toUtf8().toHex().toUpper()));
    EXPECT_EQ(raw(QStringLiteral("SELECT typeof(location) FROM diagnosis_phrases")), QStringLiteral("integer"));
}

TEST_F(TableCursorTest, ModesGateEditingAndWriting) {
    addPhrases({0});
    // The cursor has not been opened yet, so each editing call is refused.
    EXPECT_FALSE(cursor.edit());
    EXPECT_FALSE(cursor.addNew());
    EXPECT_FALSE(cursor.write(1, 1));
    EXPECT_FALSE(cursor.update());
    selectPhrases();
    EXPECT_FALSE(cursor.write(1, 1));  // browse
    EXPECT_FALSE(cursor.edit());       // no current record
    EXPECT_EQ(cursor.mode(), Mode::Browse);
    ASSERT_TRUE(cursor.first());
    ASSERT_TRUE(cursor.addNew());
    EXPECT_EQ(cursor.currentNumber(), 1);
    ASSERT_TRUE(cursor.write(2, QStringLiteral("x")));
    ASSERT_TRUE(cursor.edit());  // add -> edit empties the pending values
    EXPECT_EQ(cursor.mode(), Mode::Edit);
    // The value written in Add mode is gone, so there is nothing to store. The update fails and
    // the mode stays Edit.
    EXPECT_FALSE(cursor.update());
    EXPECT_EQ(cursor.mode(), Mode::Edit);
    // The table has two columns, so 0, 3 and -1 miss the valid ordinals 1 and 2.
    for (int ordinal : {0, 3, -1}) EXPECT_FALSE(cursor.write(ordinal, 1)) << ordinal;
    ASSERT_TRUE(cursor.addNew());
    EXPECT_FALSE(cursor.update());
    EXPECT_EQ(cursor.mode(), Mode::Add);
    // Re-selecting forgets mode and pending values.
    ASSERT_TRUE(cursor.write(2, QStringLiteral("lost")));
    selectPhrases();
    EXPECT_EQ(cursor.mode(), Mode::Browse);
    EXPECT_FALSE(cursor.update());
    // None of the refused or dropped writes reached the file: just the row from addPhrases() is
    // there.
    EXPECT_EQ(raw(QStringLiteral("SELECT count(*) FROM diagnosis_phrases")), QStringLiteral("1"));
}

TEST_F(TableCursorTest, FailedUpdateKeepsModeAndPendingValues) {
    ASSERT_TRUE(allowTriggers(db));
    // The trigger aborts inserts while gate holds 1, so the same update can be made to fail first
    // and succeed later.
    ASSERT_TRUE(
        db.exec(QStringLiteral("CREATE TABLE gate (shut INTEGER); INSERT INTO gate VALUES (1);"
                               "CREATE TRIGGER guard BEFORE INSERT ON diagnosis_phrases WHEN (SELECT shut FROM gate) "
                               "BEGIN SELECT RAISE(ABORT, 'shut'); END;")));
    selectPhrases();
    ASSERT_TRUE(cursor.addNew());
    ASSERT_TRUE(cursor.write(1, 6));
    ASSERT_TRUE(cursor.write(2, QStringLiteral("kept")));
    EXPECT_FALSE(cursor.update());
    EXPECT_EQ(cursor.mode(), Mode::Add);
    EXPECT_EQ(cursor.count(), 0);
    ASSERT_TRUE(db.exec(QStringLiteral("UPDATE gate SET shut = 0")));
    // No value is written again before this second try, so "6kept" in the file proves that both
    // pending values outlived the failure.
    EXPECT_TRUE(cursor.update());
    EXPECT_EQ(cursor.count(), 1);
    EXPECT_EQ(raw(QStringLiteral("SELECT location || phrase FROM diagnosis_phrases")), QStringLiteral("6kept"));
}

TEST_F(TableCursorTest, DeleteMovesLaterRecordsDownAndClearsCurrent) {
    addPhrases({0, 1, 2, 3, 4, 5, 6, 7, 8});
    selectPhrases();
    ASSERT_TRUE(cursor.gotoRecord(5));
    EXPECT_TRUE(cursor.deleteCurrent());
    EXPECT_EQ(cursor.count(), 8);
    EXPECT_EQ(cursor.currentNumber(), 0);
    // The delete left no current record, so a second call has nothing to remove and the count
    // stays at 8.
    EXPECT_FALSE(cursor.deleteCurrent());
    EXPECT_EQ(cursor.count(), 8);
    ASSERT_TRUE(cursor.gotoRecord(5));
    // Record 5 held location 4. After its removal the record behind it, with location 5, has taken
    // number 5.
    EXPECT_EQ(cursor.readInt(1), 5);

    // Deleting every match: find again from the start until it fails.
    selectPhrases();
    // Locations 0, 2, 6 and 8 are left to match, since 4 went above. Each delete sets current to
    // 0, so the next find starts at the top and skips no record that moved down.
    int deleted = 0;
    while (cursor.find(QStringLiteral("location % 2 = 0"))) deleted += cursor.deleteCurrent() ? 1 : 0;
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(cursor.count(), 4);
    EXPECT_EQ(raw(QStringLiteral("SELECT group_concat(location) FROM diagnosis_phrases")), QStringLiteral("1,3,5,7"));
}

TEST_F(TableCursorTest, FailedDeleteStillClearsCurrent) {
    addPhrases({0, 1});
    ASSERT_TRUE(allowTriggers(db));
    ASSERT_TRUE(
        db.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON diagnosis_phrases "
                               "BEGIN SELECT RAISE(ABORT, 'kept'); END;")));
    selectPhrases();
    ASSERT_TRUE(cursor.gotoRecord(2));
    EXPECT_FALSE(cursor.deleteCurrent());
    // The trigger kept the row and the count, yet the current number is cleared just as after a
    // delete that worked.
    EXPECT_EQ(cursor.currentNumber(), 0);
    EXPECT_EQ(cursor.count(), 2);
}

TEST_F(TableCursorTest, NumbersFollowRowidOrder) {
    // Inserted as 50, 7, 900 but numbered as 7, 50, 900. Each location is set to the number its
    // row should get, which is what the loop compares.
    ASSERT_TRUE(
        db.exec(QStringLiteral("INSERT INTO diagnosis_phrases (rowid, location) VALUES (50, 2);"
                               "INSERT INTO diagnosis_phrases (rowid, location) VALUES (7, 1);"
                               "INSERT INTO diagnosis_phrases (rowid, location) VALUES (900, 3);")));
    selectPhrases();
    for (int number = 1; number <= 3; ++number) {
        ASSERT_TRUE(cursor.gotoRecord(number));
        EXPECT_EQ(cursor.readInt(1), number);
    }
    EXPECT_EQ(cursor.numberOfRowid(50), 2);
    // A rowid that is not in the snapshot gives 0, which is no record's number.
    EXPECT_EQ(cursor.numberOfRowid(51), 0);
    // The loop ended on record 3, the row with rowid 900.
    EXPECT_EQ(cursor.currentRowid(), 900);
    EXPECT_TRUE(cursor.close());
    EXPECT_EQ(cursor.currentRowid(), 0);
    EXPECT_EQ(cursor.count(), 0);
    EXPECT_EQ(cursor.currentNumber(), 0);
}

}  // namespace
}  // namespace qarn::test
