/*
 * Puts the program's SQLite schema code through new, partial, blocked, foreign and damaged files,
 * and checks both what gets created and which files are refused. Most tests open a file through
 * openDatabaseFile, run createMissingTables, and then judge the result from outside, through
 * rawValue or by comparing whole file bytes. createMissingTables answers with a text: empty means
 * success, otherwise it is the message for the step that failed. A database has to be open before
 * its tables can be made, and it is closed before bytes are compared. The fixture supplies one
 * file and one connection, and tests that loop over cases make their own for each case.
 */
#include "DatastoreTesting.h"

#include "datastore/Schema.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace qarn::test {
namespace {

// SQLite stores the wording of a CREATE statement after the table name as it was sent, so the
// spacing here counts in the comparison, including the leading blank.
const char* const phraseColumns = " (location INTEGER, phrase TEXT)";

// The catalogue a new database must hold, in creation order.
QStringList expectedCatalogue() {
    // These texts are compared letter for letter with sqlite_master. A renamed column, a swapped
    // pair or one extra blank in the program's SQL has to be repeated here. The indexes of a table
    // stand directly behind it because they are created together with it, before the next table.
    QStringList texts = {
        "CREATE TABLE patient_info (name TEXT, gender INTEGER, age INTEGER, nation TEXT, marital_status INTEGER, "
        "phone TEXT, id_card_no TEXT, address TEXT, occupation TEXT, medical_record_id TEXT, full_section TEXT, "
        "backup1 TEXT, backup2 TEXT, backup3 TEXT, backup4 TEXT, backup5 TEXT)",
        "CREATE INDEX uk_case_id1 ON patient_info (medical_record_id)",
        "CREATE INDEX shouji1 ON patient_info (phone)",
        "CREATE TABLE cases (treatment_id TEXT, chief_complaint TEXT, present_illness TEXT, physical_exam TEXT, "
        "past_history TEXT, diagnosis TEXT, treatment_principle TEXT, prescription_treatment TEXT, doctor_note TEXT, "
        "remarks TEXT, doctor TEXT, visit_date TEXT, medical_record_id TEXT, age INTEGER, department TEXT, "
        "backup1 TEXT, backup2 TEXT, backup3 TEXT, backup4 TEXT, backup5 TEXT, backup6 TEXT)",
        "CREATE INDEX uk_case_id2 ON cases (medical_record_id)",
        "CREATE INDEX jiuzhengriqi ON cases (visit_date)",
        "CREATE TABLE doctors (name TEXT, gender INTEGER, phone TEXT, employee_id TEXT, id_card TEXT, specialty TEXT)",
    };
    // Eight tables share one column list and differ in name alone. Their sequence is part of the
    // expectation, because the catalogue is compared in creation order.
    for (const char* table :
         {"chief_complaint_phrases", "present_illness_phrases", "physical_exam_phrases", "past_medical_history_phrases",
          "diagnosis_phrases", "treatment_principle_phrases", "prescription_phrases", "remark_phrases"})
        texts << QStringLiteral("CREATE TABLE ") + QString::fromLatin1(table) + QString::fromLatin1(phraseColumns);
    texts << QStringLiteral("CREATE TABLE address_phrases (address TEXT)");
    texts << QStringLiteral(
        "CREATE TABLE case_templates (chief_complaint TEXT, present_illness TEXT, physical_exam TEXT, "
        "past_history TEXT, diagnosis TEXT, treatment_principle TEXT, prescription_treatment TEXT, doctor_note TEXT, "
        "remarks TEXT, department TEXT, backup1 TEXT, backup2 TEXT, backup3 TEXT, backup4 TEXT, backup5 TEXT, "
        "backup6 TEXT)");
    // The list now holds 17 statements: 7 from the first block, 8 phrase tables, address_phrases
    // and case_templates. That is 13 tables and 4 indexes.
    return texts;
}

// The inner SELECT puts the rows in rowid order before group_concat joins them, since rowids in
// sqlite_master grow with creation. Entries whose sql is NULL, as SQLite has for its automatic
// indexes, are skipped by group_concat.
QString catalogue(const QString& path) {
    return rawValue(path, QStringLiteral("SELECT group_concat(sql, '|') FROM (SELECT sql FROM sqlite_master "
                                         "ORDER BY rowid)"));
}

// Leaves indexes out, so an index that a test plants to block a name does not show up among the
// tables.
QString tableNames(const QString& path) {
    return rawValue(path, QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                                         "WHERE type = 'table' ORDER BY rowid)"));
}

class SchemaTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so db goes first and the file it may still have open
    // goes after it. Keep this order.
    DatabaseFile file;
    Database db;
};

TEST_F(SchemaTest, NewFileGetsExactlyTheProgramSchema) {
    ASSERT_TRUE(openDatabaseFile(db, file.path()));
    EXPECT_EQ(createMissingTables(db), QString());
    // One joined string is compared, so a surplus object or a changed order fails just as a wrong
    // column does.
    EXPECT_EQ(catalogue(file.path()), expectedCatalogue().join(QLatin1Char('|')));
    // 3 record tables, 8 phrase tables, address_phrases and case_templates make 13; indexes are
    // not counted as entries of their own.
    EXPECT_EQ(programTables().size(), 13u);
}

TEST_F(SchemaTest, CompleteDatabaseIsLeftByteForByte) {
    ASSERT_TRUE(openDatabaseFile(db, file.path()));
    ASSERT_EQ(createMissingTables(db), QString());
    // With a row in the file, a table that was dropped and made again would show as lost data too.
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO doctors (name) VALUES ('张医生')")));
    ASSERT_TRUE(db.close());
    // The bytes are taken after close() on both sides, so two files at rest are compared. SQLite
    // raises a change counter in the file header when it commits a change, so even a rewrite with
    // equal content would be noticed.
    const QByteArray before = fileBytes(file.path());

    ASSERT_TRUE(openDatabaseFile(db, file.path()));
    EXPECT_EQ(createMissingTables(db), QString());
    ASSERT_TRUE(db.close());
    EXPECT_EQ(fileBytes(file.path()), before);
}

TEST_F(SchemaTest, OnlyTheMissingTableIsCreated) {
    ASSERT_TRUE(openDatabaseFile(db, file.path()));
    ASSERT_EQ(createMissingTables(db), QString());
    // Takes away one table and one index of a table that stays, and adds a row. The two losses are
    // treated differently: the table comes back, the index does not.
    ASSERT_TRUE(
        db.exec(QStringLiteral("DROP TABLE address_phrases;DROP INDEX shouji1;"
                               "INSERT INTO patient_info (name) VALUES ('a')")));
    // Taken after the drops: 17 statements less 2 leaves 15, in their old order.
    const QString others = catalogue(file.path());

    EXPECT_EQ(createMissingTables(db), QString());
    QStringList expected = expectedCatalogue();
    expected.removeAll(QStringLiteral("CREATE INDEX shouji1 ON patient_info (phone)"));
    const QString addressTable = QStringLiteral("CREATE TABLE address_phrases (address TEXT)");
    expected.removeAll(addressTable);
    EXPECT_EQ(others, expected.join(QLatin1Char('|')));
    // The restored table stands last although it was created before case_templates: its new row in
    // sqlite_master gets a rowid above all that remain.
    EXPECT_EQ(catalogue(file.path()), others + QLatin1Char('|') + addressTable);
    EXPECT_EQ(rawValue(file.path(), QStringLiteral("SELECT name FROM patient_info")), QStringLiteral("a"));
}

TEST_F(SchemaTest, ExistingTablesAreUsedAsTheyAre) {
    ASSERT_TRUE(openDatabaseFile(db, file.path()));
    // SQLite compares table names without regard to ASCII case, so this table occupies the name
    // doctors. The empty result below shows that it counts as present and that its different
    // columns are no error.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE Doctors (name TEXT, extra TEXT, more INTEGER)")));
    EXPECT_EQ(createMissingTables(db), QString());
    TableCursor cursor;
    // The cursor reports the columns the file really has, so code that reads through it cannot
    // assume the program's own column list.
    ASSERT_TRUE(selectTable(cursor, db, DoctorsTable));
    EXPECT_EQ(cursor.columnNames(), QStringList({"name", "extra", "more"}));
}

TEST_F(SchemaTest, CreationStopsAtTheFirstTableThatFails) {
    // SQLite lets no table and index share a name, and no two indexes either. A planted index on
    // an unrelated table x therefore makes exactly one later CREATE fail, while everything before
    // it succeeds.
    struct Case {
        const char* blocker;
        const char* message;
        const char* tablesAfter;
    };
    // Tables made before the failure stay; nothing is rolled back. With doctors blocked,
    // patient_info and cases exist and no phrase table follows. With shouji1 blocked, patient_info
    // itself is kept, because its index is created after it, but cases is not reached.
    const Case cases[] = {
        {"CREATE TABLE x (a);CREATE INDEX doctors ON x (a)", "医师信息表创建失败。", "x,patient_info,cases"},
        {"CREATE TABLE x (a);CREATE INDEX shouji1 ON x (a)", "创建个人信息表病历号索引，手机号索引失败。",
         "x,patient_info"},
        {"CREATE TABLE x (a);CREATE INDEX jiuzhengriqi ON x (a)", "创建病例信息表病历号索引失败。",
         "x,patient_info,cases"},
        {"CREATE TABLE x (a);CREATE INDEX address_phrases ON x (a)", "快捷短语地址表创建失败。",
         "x,patient_info,cases,doctors,chief_complaint_phrases,present_illness_phrases,physical_exam_phrases,"
         "past_medical_history_phrases,diagnosis_phrases,treatment_principle_phrases,prescription_phrases,"
         "remark_phrases"},
    };
    for (const Case& c : cases) {
        // A fresh file for each case, since the blocker and the tables of one case would change
        // the outcome of the next.
        DatabaseFile fresh;
        Database database;
        ASSERT_TRUE(openDatabaseFile(database, fresh.path()));
        // The blocker goes in after opening: a file that already holds a table unknown to the
        // program is refused by openDatabaseFile.
        ASSERT_TRUE(database.exec(QString::fromUtf8(c.blocker)));
        EXPECT_EQ(createMissingTables(database), QString::fromUtf8(c.message));
        EXPECT_EQ(tableNames(fresh.path()), QString::fromLatin1(c.tablesAfter)) << c.blocker;
    }
}

TEST_F(SchemaTest, IndexFailureLeavesTheTableWhichIsNotIndexedLater) {
    ASSERT_TRUE(openDatabaseFile(db, file.path()));
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE x (a);CREATE INDEX shouji1 ON x (a)")));
    ASSERT_NE(createMissingTables(db), QString());
    // The name is free again, but patient_info now exists. Indexes are made only along with their
    // table, so the second run reports success and leaves shouji1 out.
    ASSERT_TRUE(db.exec(QStringLiteral("DROP INDEX shouji1")));
    EXPECT_EQ(createMissingTables(db), QString());
    // uk_case_id1 was created before shouji1 failed in the first run, so it is the one index left.
    EXPECT_EQ(rawValue(file.path(), QStringLiteral("SELECT group_concat(name) FROM sqlite_master WHERE type = "
                                                   "'index' AND tbl_name = 'patient_info'")),
              QStringLiteral("uk_case_id1"));
}

TEST_F(SchemaTest, ClosedDatabaseFailsAtTheFirstTable) {
    // db was not opened here, so the first table in the order, patient_info, is the one reported.
    EXPECT_EQ(createMissingTables(db), QStringLiteral("个人信息表创建失败。"));
}

TEST_F(SchemaTest, EmptyFileIsInitialised) {
    // SQLite takes a file of zero length as a new database, unlike the file of 8192 zero bytes
    // that is refused further down.
    ASSERT_TRUE(writeFile(file.path(), QByteArray()));
    ASSERT_TRUE(openDatabaseFile(db, file.path()));
    EXPECT_EQ(createMissingTables(db), QString());
    // case_templates is the last table in the order, so finding it shows that the run got to its
    // end.
    EXPECT_TRUE(db.tableExists(QStringLiteral("case_templates")));
}

// A database whose table pages are overwritten in the middle: the header is still valid.
QByteArray damagedDatabase(const QString& path) {
    // The page size has to be set before the first table to take effect. It makes offset 4096 the
    // start of the second page, where the first table has its root.
    QString sql = QStringLiteral("PRAGMA page_size=4096;CREATE TABLE t (v TEXT);");
    // About 6490 bytes of text in all, more than one page of 4096 bytes holds, so the table spans
    // several pages.
    for (int i = 0; i < 300; ++i) sql += QStringLiteral("INSERT INTO t VALUES ('row %1 with some text');").arg(i);
    // An empty result signals failure; the caller's check for empty bytes turns it into a failed
    // test.
    if (!rawExec(path, sql)) return {};
    QByteArray bytes = fileBytes(path);
    // Overwrites bytes 4096 to 4159, the start of the table's root page, and leaves the first page
    // with the file header and the schema alone. The second condition guards against a file
    // shorter than that.
    for (int i = 4096; i < 4096 + 64 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
    return bytes;
}

TEST_F(SchemaTest, ForeignOrDamagedFilesAreRefusedUntouched) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    DatabaseFile scratch;
    // The length 16 keeps the closing NUL of the signature, which a plain conversion from the
    // literal would drop. With 84 zeros it makes 100 bytes, the size of SQLite's file header, so
    // the signature is right and the rest is not.
    const Case cases[] = {
        {"text", QByteArray("patient list\nnot a database\n")},
        {"short", QByteArray("SQLite")},
        {"header only", QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\0')},
        {"zeros", QByteArray(8192, '\0')},
        {"damaged", damagedDatabase(scratch.path())},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        DatabaseFile target;
        ASSERT_TRUE(writeFile(target.path(), c.bytes));
        Database database;
        EXPECT_FALSE(openDatabaseFile(database, target.path())) << c.name;
        EXPECT_FALSE(database.isOpen()) << c.name;
        EXPECT_EQ(fileBytes(target.path()), c.bytes) << c.name;
        // A journal or other helper file next to the refused database would show in this listing.
        EXPECT_EQ(QDir(target.folder()).entryList(QDir::Files), QStringList({"qarn_Case_data.db"})) << c.name;
    }
}

// Above the size for a full check, a whole file opens at once and a file cut short is still refused.
TEST_F(SchemaTest, LargeFilesGetTheStructureCheck) {
    DatabaseFile source;
    // The table bears a name the program knows, since an unknown one would be refused for that
    // reason. The blob alone exceeds the limit by 4096 bytes, so the file is certainly above it.
    ASSERT_TRUE(rawExec(source.path(), QStringLiteral("CREATE TABLE doctors (v BLOB);"
                                                      "INSERT INTO doctors VALUES (zeroblob(%1));")
                                           .arg(fullOpeningCheckBytes + 4096)));
    const QByteArray whole = fileBytes(source.path());
    ASSERT_GT(whole.size(), fullOpeningCheckBytes);

    ASSERT_TRUE(openDatabaseFile(db, source.path()));
    EXPECT_TRUE(db.tableExists(QStringLiteral("doctors")));
    db.close();

    DatabaseFile cut;
    // The header still records the full number of pages, so the file is shorter than it claims to
    // be.
    const QByteArray shortened = whole.left(whole.size() - 4096);
    ASSERT_TRUE(writeFile(cut.path(), shortened));
    Database database;
    EXPECT_FALSE(openDatabaseFile(database, cut.path()));
    EXPECT_EQ(fileBytes(cut.path()), shortened);
}

TEST_F(SchemaTest, MissingFolderFails) {
    // The parent folder does not exist, so SQLite cannot create the file there.
    EXPECT_FALSE(openDatabaseFile(db, file.folder() + QStringLiteral("/missing/qarn_Case_data.db")));
    EXPECT_FALSE(db.isOpen());
}


// A file that brings code or objects of its own is refused as it is: a trigger could wipe the
// records on the program's next write.
TEST_F(SchemaTest, OnlyTheProgramsTablesAndIndexesAreAccepted) {
    // An index passes by its name together with its table: patient_info_gender is accepted on
    // patient_info and refused on cases. Names must match as a whole, so jiuzhengriqi2 does not
    // pass for jiuzhengriqi. ANALYZE adds a statistics table of SQLite's own, which is no foreign
    // object.
    const struct {
        const char* extra;
        bool accepted;
    } cases[] = {
        {"CREATE TRIGGER wipe AFTER UPDATE ON patient_info BEGIN DELETE FROM cases; DELETE FROM doctors; END", false},
        {"CREATE VIEW everyone AS SELECT name FROM patient_info", false},
        {"CREATE VIRTUAL TABLE doctors_text USING fts5(name)", false},
        {"CREATE TABLE notes (text TEXT)", false},
        {"CREATE INDEX doctors_name ON doctors (name)", false},
        {"CREATE INDEX jiuzhengriqi2 ON cases (visit_date)", false},
        {"CREATE INDEX patient_info_gender ON cases (age)", false},  // a known name on another table
        {"CREATE INDEX visit_date_other_forms ON cases (visit_date) WHERE visit_date NOT GLOB '2*'", true},
        {"CREATE INDEX patient_info_gender ON patient_info (gender)", true},
        {"ANALYZE", true},
    };
    for (const auto& c : cases) {
        DatabaseFile target;
        {
            // The inner scope ends this connection before the file is changed from outside and its
            // bytes are read.
            Database maker;
            ASSERT_TRUE(openDatabaseFile(maker, target.path()));
            ASSERT_EQ(createMissingTables(maker), QString());
            ASSERT_TRUE(maker.exec(QStringLiteral("INSERT INTO patient_info (name) VALUES ('张三')")));
        }
        // Each file differs from a database the program made by this one statement, so the outcome
        // can be put down to it.
        ASSERT_TRUE(rawExec(target.path(), QString::fromUtf8(c.extra))) << c.extra;
        const QByteArray before = fileBytes(target.path());
        Database database;
        EXPECT_EQ(openDatabaseFile(database, target.path()), c.accepted) << c.extra;
        EXPECT_EQ(database.isOpen(), c.accepted) << c.extra;
        database.close();
        // Holds for accepted files as well: opening and checking write nothing.
        EXPECT_EQ(fileBytes(target.path()), before) << c.extra;
    }
}

// The program's own connection runs nothing a file's schema brings, even a file that was not checked.
TEST_F(SchemaTest, TheProgramsConnectionRunsNoTriggerOrView) {
    ASSERT_TRUE(openDatabaseFile(db, file.path()));
    ASSERT_EQ(createMissingTables(db), QString());
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO patient_info (name) VALUES ('张三');"
                                       "INSERT INTO cases (medical_record_id) VALUES ('P1')")));
    db.close();
    ASSERT_TRUE(rawExec(file.path(), QStringLiteral("CREATE TRIGGER wipe AFTER UPDATE ON patient_info BEGIN "
                                                    "DELETE FROM cases; END;"
                                                    "CREATE VIEW everyone AS SELECT name FROM patient_info")));
    // openDatabaseFile would refuse this file because of its trigger and view, so the connection
    // is opened directly to test its own limits.
    ASSERT_TRUE(db.open(file.path(), false));
    EXPECT_TRUE(db.exec(QStringLiteral("UPDATE patient_info SET name = '李四'")));
    // Had the trigger run, the update would have emptied cases; the row P1 is still counted.
    EXPECT_EQ(rawValue(file.path(), QStringLiteral("SELECT count(*) FROM cases")), QStringLiteral("1"));
    EXPECT_FALSE(db.exec(QStringLiteral("SELECT * FROM everyone")));
    // The connection also refuses to have its schema table edited by hand, which would otherwise
    // be a way to change objects without DROP.
    EXPECT_FALSE(db.exec(QStringLiteral("PRAGMA writable_schema=ON; DELETE FROM sqlite_master WHERE type = 'view'")));
}

}  // namespace
}  // namespace qarn::test
