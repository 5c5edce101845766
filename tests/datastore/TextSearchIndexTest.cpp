/*
 * Compares the rowids a TextSearchIndex returns with those of a plain scan of the same table,
 * before and after changes of many kinds. The index reads the table in steps or when a search asks
 * for it, and answers with an optional: an empty list means no row matches, no value means it
 * cannot answer. The fixture's scanned() works out the expected rows and expectSameAsScan() runs a
 * fixed set of texts through both. The tests change rows through the index's own connection, from
 * another one, inside a transaction and across a close.
 */
#include "DatastoreTesting.h"

#include "datastore/TextSearchIndex.h"

#include <gtest/gtest.h>

#include <functional>

namespace qarn::test {
namespace {

// Group 0 searches phone (ordinal 2) and name (ordinal 1) together, group 1 the record number (3);
// group 2 keeps the name in capitals, a form the table does not hold.
class TextSearchIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        index.setRowForm(2, [](std::string_view texts, std::string& kept) {
            // Changes the letters a to z and appends other bytes as they are, so UTF-8 text such
            // as Chinese names stays whole. SQLite's upper(), used for the comparison, treats just
            // ASCII letters too.
            for (char c : texts) kept.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        });
        ASSERT_TRUE(db.open(file.path(), true));
        // The rows, with rowids 1 to 6, bring in NULL, empty text, a phone given as a number,
        // mixed case and a one-character name.
        ASSERT_TRUE(
            makeTable(db, QStringLiteral("people"), QStringLiteral("name TEXT, phone TEXT, number TEXT"),
                      {QStringLiteral("'张伟', '13912345678', '2016-3-15-9-5-7123'"),
                       QStringLiteral("'李娜', '', '2016-3-15-10-0-0456'"), QStringLiteral("NULL, '13800001391', NULL"),
                       QStringLiteral("'王伟伟', 13912340000, '2017-1-1-8-0-0100'"),
                       QStringLiteral("'abc', 'ABC', 'aBc'"), QStringLiteral("'伟', '123', '45'")}));
    }

    // What one pass over the table with instr finds: the rows the index must name. The columns are
    // looked up by their place, as the index does, since a test declares the table anew.
    std::vector<std::int64_t> scanned(std::size_t group, const QString& text) {
        // Ordering by cid puts the names in column order, so ordinal n is names.at(n - 1) even
        // after the table has been declared anew.
        QStringList names;
        Statement info(db.connection(), QStringLiteral("SELECT name FROM pragma_table_info('people') ORDER BY cid"));
        while (info.step()) names << info.text(0);
        QStringList tests;
        if (group == 2) tests << QStringLiteral("instr(upper(%1), ?1) > 0").arg(names.at(0));
        // Group 0 becomes instr(phone, ?1) > 0 OR instr(name, ?1) > 0. A NULL column does not
        // match by itself but does not stop the other from matching. Group 2 adds nothing here, as
        // its test is set above.
        for (int ordinal : group == 0 ? std::vector<int>{2, 1} : group == 1 ? std::vector<int>{3} : std::vector<int>{})
            tests << QStringLiteral("instr(%1, ?1) > 0").arg(names.at(ordinal - 1));
        Statement statement(db.connection(), QStringLiteral("SELECT rowid FROM people WHERE ") +
                                             tests.join(QStringLiteral(" OR ")) + QStringLiteral(" ORDER BY rowid"));
        std::vector<std::int64_t> rowids;
        if (!statement.bind(1, text)) return rowids;
        while (statement.step()) rowids.push_back(statement.int64Value(0));
        return rowids;
    }

    void expectSameAsScan(const char* step) {
        // The texts range from one character to a long prefix, and some match no row at first, so
        // empty results are compared as well.
        for (const QString& text : {QStringLiteral("伟"), QStringLiteral("1391"), QStringLiteral("2016-3-15-"),
                                    QStringLiteral("abc"), QStringLiteral("新名字"), QStringLiteral("8")}) {
            for (std::size_t group : {0u, 1u}) {
                const std::optional<std::vector<std::int64_t>> found = index.candidates(group, text);
                // Checks that there is an answer at all; an empty list passes here and is compared
                // with the scan next.
                ASSERT_TRUE(found) << step;
                EXPECT_EQ(*found, scanned(group, text)) << step << ", group " << group << ", " << text.toStdString();
            }
        }
        for (const QString& text : {QStringLiteral("ABC"), QStringLiteral("伟"), QStringLiteral("新名字")}) {
            const QByteArray needle = text.toUtf8();
            // The function gets the text kept by the row form, in capitals, so "ABC" finds the
            // name 'abc'.
            const std::optional<std::vector<std::int64_t>> found = index.rowsWhere(
                2, [&needle](std::string_view kept) { return kept.find(needle.toStdString()) != kept.npos; });
            ASSERT_TRUE(found) << step;
            EXPECT_EQ(*found, scanned(2, text)) << step << ", form, " << text.toStdString();
        }
    }

    DatabaseFile file;
    Database db;
    // Declared after db because it is built with it: members are set up in this order and
    // destroyed in reverse. A group's number is its place in the list.
    TextSearchIndex index{db, QStringLiteral("people"), {{2, 1}, {3}, {1}}};
};

TEST_F(TextSearchIndexTest, NamesTheRowsAnInstrScanFinds) {
    expectSameAsScan("fresh");
    // A text running from one column into the next is in neither.
    EXPECT_EQ(index.candidates(0, QStringLiteral("12345")), std::vector<std::int64_t>{1});
    // Row 6 has phone '123' and name '伟', so joining the columns with nothing between them would
    // wrongly give a match.
    EXPECT_EQ(index.candidates(0, QStringLiteral("3伟")), std::vector<std::int64_t>{});
    // Row 5 matches through its phone 'ABC'. Case counts in this group, so the name 'abc' alone
    // would not do.
    EXPECT_EQ(index.candidates(0, QStringLiteral("A")), std::vector<std::int64_t>{5});
}

TEST_F(TextSearchIndexTest, CannotAnswerForEmptyOrNulTextsOrUnknownGroups) {
    EXPECT_FALSE(index.candidates(0, QString()));
    EXPECT_FALSE(index.candidates(0, QStringLiteral("13") + QChar(0) + QStringLiteral("9")));
    // The groups are 0 to 2, so 3 is the first unknown one. The last check shows that a
    // one-character text in a known group is answered.
    EXPECT_FALSE(index.candidates(3, QStringLiteral("1")));
    EXPECT_FALSE(index.rowsWhere(3, [](std::string_view) { return true; }));
    EXPECT_TRUE(index.candidates(1, QStringLiteral("1")));
}

// Each change through the connection, made once the index is complete and again while its build
// is half done, is seen by the next search.
TEST_F(TextSearchIndexTest, KeepsInStepWithEveryChangeOfTheConnection) {
    // With the index half built, rows 1 and 2 have been read and 3 to 6 have not. The update and
    // the 2016 delete hit rows already read, while the changes to rows 3 and 6 hit rows still to
    // come. Row 6 is the highest, so the insert after its delete gets rowid 6 again with other
    // text.
    const std::vector<std::pair<const char*, std::function<bool()>>> changes = {
        {"insert at the end",
         [&] { return db.exec(QStringLiteral("INSERT INTO people VALUES ('新名字', '13900000000', '2016-3-15-1')")); }},
        {"insert between rows",
         [&] {
             return db.exec(QStringLiteral("DELETE FROM people WHERE rowid = 3")) &&
                    db.exec(QStringLiteral("INSERT INTO people (rowid, name) VALUES (3, '新名字伟')"));
         }},
        {"update",
         [&] { return db.exec(QStringLiteral("UPDATE people SET phone = '8', name = 'x' WHERE rowid = 1")); }},
        {"delete", [&] { return db.exec(QStringLiteral("DELETE FROM people WHERE number LIKE '2016%'")); }},
        {"delete the last row, then its rowid again",
         [&] {
             return db.exec(QStringLiteral("DELETE FROM people WHERE rowid = 6")) &&
                    db.exec(QStringLiteral("INSERT INTO people VALUES ('abc新名字', '8', '')"));
         }},
        {"all rows deleted", [&] { return db.deleteAllRows(QStringLiteral("people")); }},
        {"rolled back",
         [&] {
             return db.begin() && db.exec(QStringLiteral("UPDATE people SET name = '新名字'")) &&
                    db.exec(QStringLiteral("INSERT INTO people VALUES ('伟', '1', '1')")) && db.rollback();
         }},
        {"rolled back to a savepoint",
         [&] {
             return db.exec(QStringLiteral("SAVEPOINT s")) && db.exec(QStringLiteral("DELETE FROM people")) &&
                    db.exec(QStringLiteral("ROLLBACK TO s")) && db.exec(QStringLiteral("RELEASE s"));
         }},
    };
    for (const auto& [step, change] : changes) {
        for (bool halfBuilt : {false, true}) {
            SCOPED_TRACE(std::string(step) + (halfBuilt ? ", half built" : ", complete"));
            // Puts the same six rows back for each round. The table is emptied first, so the
            // rowids start at 1 again, which the changes by rowid rely on.
            ASSERT_TRUE(rawExec(file.path(), QStringLiteral("DELETE FROM people; INSERT INTO people VALUES "
                                                            "('张伟', '13912345678', '2016-3-15-9-5-7123'), "
                                                            "('李娜', '', '2016-3-15-10-0-0456'), "
                                                            "(NULL, '13800001391', NULL), ('abc', '1', '8'), "
                                                            "('伟伟', '2', '3'), ('伟', '123', '45')")));
            index.clear();
            if (halfBuilt) {
                // Two of six rows are read, so the step returns false for "not complete yet".
                EXPECT_FALSE(index.buildStep(2));
            } else {
                expectSameAsScan("before");
            }
            ASSERT_TRUE(change());
            // For the half-built case this search also has to read the remaining rows before it
            // can answer.
            expectSameAsScan(step);
        }
    }
}

// What a transaction changed may still be rolled back, and a rollback reports no rows.
TEST_F(TextSearchIndexTest, ReadsNothingWhileATransactionIsOpen) {
    for (bool halfBuilt : {false, true}) {
        SCOPED_TRACE(halfBuilt ? "half built" : "complete");
        index.clear();
        if (halfBuilt) {
            EXPECT_FALSE(index.buildStep(2));
        } else {
            expectSameAsScan("before");
        }
        ASSERT_TRUE(db.begin());
        // Rows 1 and 6 lie on both sides of the point a half-built index has reached.
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE people SET name = '新名字' WHERE rowid IN (1, 6)")));
        // A step of 100 would cover the six rows easily, so the false comes from the open
        // transaction.
        EXPECT_FALSE(index.buildStep(100));
        EXPECT_FALSE(index.candidates(0, QStringLiteral("新名字")));
        ASSERT_TRUE(db.rollback());
        // No clear() is needed after the rollback: the index answers again and shows the old
        // names.
        expectSameAsScan("rolled back");
    }
}

TEST_F(TextSearchIndexTest, StartsAgainAfterChangesFromElsewhere) {
    expectSameAsScan("fresh");
    const std::vector<std::pair<const char*, QString>> changes = {
        {"another connection's insert", QStringLiteral("INSERT INTO people VALUES ('新名字', '8', '8')")},
        {"another connection's update", QStringLiteral("UPDATE people SET name = '伟新名字' WHERE name = 'abc'")},
        // The columns' places change: ordinal 1 is now the record number.
        {"the table declared anew",
         QStringLiteral("CREATE TABLE moved AS SELECT number, phone, name FROM people; DROP TABLE people; "
                        "ALTER TABLE moved RENAME TO people")},
    };
    for (const auto& [step, sql] : changes) {
        // Runs by file path, outside db, so the index cannot learn of the rows from its own
        // connection. The changes add up: each starts from what the last one left.
        ASSERT_TRUE(rawExec(file.path(), sql)) << step;
        expectSameAsScan(step);
    }
}

TEST_F(TextSearchIndexTest, BuildsInStepsAndFailsOnAMissingTable) {
    EXPECT_FALSE(index.buildStep(4));
    EXPECT_FALSE(index.isComplete());
    // Six rows in steps of four: the first call leaves two, and the second reads them and reports
    // completion.
    EXPECT_TRUE(index.buildStep(4));
    EXPECT_TRUE(index.isComplete());

    TextSearchIndex missing(db, QStringLiteral("nowhere"), {{1}});
    EXPECT_FALSE(missing.buildStep(10));
    // A false from buildStep() can also mean more rows are waiting; failed() tells the two apart.
    EXPECT_TRUE(missing.failed());
    EXPECT_FALSE(missing.candidates(0, QStringLiteral("1")));
    // Once the table is there, the next search reads it.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE nowhere (t TEXT); INSERT INTO nowhere VALUES ('x1')")));
    // The earlier failure does not stick: this search tries the table again and finds 'x1'.
    EXPECT_EQ(missing.candidates(0, QStringLiteral("1")), std::vector<std::int64_t>{1});
}

TEST_F(TextSearchIndexTest, ForgetsAClosedOrReopenedDatabase) {
    expectSameAsScan("fresh");
    ASSERT_TRUE(db.close());
    EXPECT_FALSE(index.candidates(0, QStringLiteral("伟")));
    // The names change while db is closed, so an index that kept its old texts would return the
    // wrong rows after the reopening.
    ASSERT_TRUE(rawExec(file.path(), QStringLiteral("UPDATE people SET name = '新名字'")));
    ASSERT_TRUE(db.open(file.path(), false));
    expectSameAsScan("reopened");
}

}  // namespace
}  // namespace qarn::test
