/*
 * Checks copying case templates between the program's database and separate SQLite files, in both
 * directions. Tests build their files with makeFile and templateRows, open them with
 * TemplateImportFile or TemplateExportFile, and then append; the reported result is checked
 * against the rows really stored. Generated titles T1, T2 and so on sit in backup1, so a list of
 * titles in rowid order shows which rows arrived, how often and in what order. Where a file must
 * stay untouched, its bytes are read before and compared afterwards.
 */
#include "records/RecordsFixture.h"
#include "records/TemplateExchange.h"

#include <QFile>

namespace qarn::test {
namespace {

// The fifteen-column file is made by cutting ", backup6 TEXT" out of this text, so that part must
// keep exactly this spelling. The text is also put into SQL ahead of a second arg(), so it must
// hold no % followed by a digit.
const QString sixteenColumns = QStringLiteral(
    "chief_complaint TEXT, present_illness TEXT, physical_exam TEXT, past_history TEXT, diagnosis TEXT, "
    "treatment_principle TEXT, prescription_treatment TEXT, doctor_note TEXT, remarks TEXT, department TEXT, "
    "backup1 TEXT, backup2 TEXT, backup3 TEXT, backup4 TEXT, backup5 TEXT, backup6 TEXT");

// A file that cannot be opened reads as empty bytes, so a file with content that vanished between
// two readings shows up as a difference.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces any earlier content. The assertion needs a function returning void and, when it fails,
// leaves this helper but not the test that called it.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Makes a database file from SQL statements, closed again afterwards.
void makeFile(const QString& path, const QStringList& statements) {
    Database file;
    ASSERT_TRUE(file.open(path, true));
    for (const QString& sql : statements) ASSERT_TRUE(file.exec(sql)) << qPrintable(sql);
}

// Rows of a template table: titles T1..Tn, chief complaint C1..Cn, department "科".
QString templateRows(int count, const QString& table = QStringLiteral("case_templates")) {
    // The inner query counts from 1 up to %1, and a row is made from each number: 2 gives T1 and
    // T2. Its first row comes before the limit is tested, so a count of 0 would still insert one.
    // backup3 to backup6 are not named and stay NULL.
    return QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO %2 (chief_complaint, present_illness, physical_exam, past_history, diagnosis, "
               "treatment_principle, prescription_treatment, doctor_note, remarks, department, backup1, backup2) "
               "SELECT 'C' || i, 'P' || i, 'E', 'H', 'D' || i, 'R', 'X', 'N', 'M' || i, '科', 'T' || i, 'b2' FROM n")
        .arg(count)
        .arg(table);
}

QStringList titles(Database& database) {
    return queryColumn(database, QStringLiteral("SELECT backup1 FROM case_templates ORDER BY rowid"));
}

// An unopened file gives a marker in place of a title, so it cannot pass for an empty table.
QStringList titlesIn(const QString& path) {
    Database file;
    if (!file.open(path, false)) return {QStringLiteral("<no file>")};
    return titles(file);
}

class TemplateExchangeTest : public RecordsTest {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QString programFile() const { return records.dataDirectory + QStringLiteral("qarn_Case_data.db"); }
};

// A file from outside is refused unless it is a sound database whose case_templates is an ordinary
// table of sixteen columns, and neither the file nor the program's templates change.
TEST_F(TemplateExchangeTest, ImportRefusesHostileFilesAndLeavesThemAsTheyWere) {
    // Two templates already in place make a stray copy or a lost row visible.
    ASSERT_TRUE(records.database.exec(templateRows(2)));
    const QString table16 = QStringLiteral("CREATE TABLE case_templates (%1)").arg(sixteenColumns);

    writeBytes(path("text.db"), QByteArray("这不是数据库 not a database\n").repeated(300));

    // The page size must be set before the first table, while the file is still empty; 300 rows
    // then spread over more than two pages.
    makeFile(path("damaged.db"), {QStringLiteral("PRAGMA page_size=4096"), table16, templateRows(300)});
    QByteArray damaged = bytesOf(path("damaged.db"));
    // Offset 8192 is the start of the third page, after the pages at 0 and 4096. The file header
    // and the table definition on the first page stay readable, so the damage shows up only when
    // the table's own pages are examined.
    damaged.replace(4096 * 2, 64, QByteArray(64, '\x5a'));
    writeBytes(path("damaged.db"), damaged);

    // Sixteen columns and three rows, as an ordinary table would have: what differs is that the
    // name belongs to a view.
    makeFile(path("view.db"), {QStringLiteral("CREATE TABLE t (%1)").arg(sixteenColumns), templateRows(3, "t"),
                               QStringLiteral("CREATE VIEW case_templates AS SELECT * FROM t")});
    // Also sixteen columns, c1 to c16, but backed by the fts5 module, which keeps its data in
    // tables of its own.
    makeFile(path("virtual.db"),
             {QStringLiteral("CREATE VIRTUAL TABLE case_templates USING fts5(c1, c2, c3, c4, c5, c6, c7, c8, c9, "
                             "c10, c11, c12, c13, c14, c15, c16)"),
              QStringLiteral("INSERT INTO case_templates (c11) VALUES ('虚')")});
    makeFile(path("fifteen.db"),
             {QStringLiteral("CREATE TABLE case_templates (%1)").arg(QString(sixteenColumns).remove(", backup6 TEXT")),
              QStringLiteral("INSERT INTO case_templates (backup1) VALUES ('少')")});
    // The columns are right here too; what the table lacks is the rowid.
    makeFile(
        path("without-rowid.db"),
        {QStringLiteral("CREATE TABLE case_templates (%1, PRIMARY KEY (backup1)) WITHOUT ROWID").arg(sixteenColumns),
         templateRows(2)});
    makeFile(path("no-table.db"), {QStringLiteral("CREATE TABLE other (a)")});

    for (const char* name :
         {"text.db", "damaged.db", "view.db", "virtual.db", "fifteen.db", "without-rowid.db", "no-table.db"}) {
        SCOPED_TRACE(name);
        const QByteArray before = bytesOf(path(name));
        TemplateImportFile file;
        // Plain text also counts as a table failure, since the file itself can be read; FileFailed
        // is what the absent path and the directory below give.
        EXPECT_EQ(file.open(path(name)), TemplateImportFile::Opening::TableFailed);
        EXPECT_EQ(file.appendTo(records.database).stored, 0);
        file.close();
        EXPECT_EQ(bytesOf(path(name)), before);
        EXPECT_EQ(titles(records.database), QStringList({QStringLiteral("T1"), QStringLiteral("T2")}));
    }

    TemplateImportFile missing;
    EXPECT_EQ(missing.open(path("absent.db")), TemplateImportFile::Opening::FileFailed);
    EXPECT_EQ(missing.open(dir.path()), TemplateImportFile::Opening::FileFailed);
}

TEST_F(TemplateExchangeTest, ImportReadsAFileInWalModeWithItsCompanion) {
    // This connection stays open to the end of the test: closing the last one would move the log
    // into wal.db and delete wal.db-wal.
    Database wal;
    ASSERT_TRUE(wal.open(path("wal.db"), true));
    ASSERT_TRUE(wal.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
    // Without automatic checkpoints the table and its rows stay in wal.db-wal, so a reader of
    // wal.db alone would find neither.
    ASSERT_TRUE(wal.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
    ASSERT_TRUE(wal.exec(QStringLiteral("CREATE TABLE case_templates (%1)").arg(sixteenColumns)));
    ASSERT_TRUE(wal.exec(templateRows(3)));
    const QByteArray before = bytesOf(path("wal.db")) + bytesOf(path("wal.db-wal"));

    TemplateImportFile file;
    ASSERT_EQ(file.open(path("wal.db")), TemplateImportFile::Opening::Opened);
    EXPECT_EQ(file.rowCount(), 3);
    EXPECT_EQ(file.appendTo(records.database).stored, 3);
    EXPECT_EQ(titles(records.database).size(), 3);
    EXPECT_EQ(bytesOf(path("wal.db")) + bytesOf(path("wal.db-wal")), before);
}

// A file in WAL mode closed cleanly has no companion and is a whole database.
TEST_F(TemplateExchangeTest, ImportReadsAFileInWalModeClosedCleanly) {
    makeFile(path("wal.db"), {QStringLiteral("PRAGMA journal_mode=WAL"),
                              QStringLiteral("CREATE TABLE case_templates (%1)").arg(sixteenColumns), templateRows(3)});
    // Closing the last connection wrote the log back and removed it; with a companion left over,
    // this would be the case of the test above.
    ASSERT_FALSE(QFile::exists(path("wal.db-wal")));
    const QByteArray before = bytesOf(path("wal.db"));
    TemplateImportFile file;
    ASSERT_EQ(file.open(path("wal.db")), TemplateImportFile::Opening::Opened);
    EXPECT_EQ(file.appendTo(records.database).stored, 3);
    EXPECT_EQ(titles(records.database), QStringList({"T1", "T2", "T3"}));
    EXPECT_EQ(bytesOf(path("wal.db")), before);
}

TEST_F(TemplateExchangeTest, ImportingTheProgramsOwnDatabaseDoublesItsTemplatesInOrder) {
    ASSERT_TRUE(records.database.exec(templateRows(3)));
    TemplateImportFile file;
    ASSERT_EQ(file.open(programFile()), TemplateImportFile::Opening::Opened);
    EXPECT_EQ(file.rowCount(), 3);
    // Source and target are one table, so rows being appended must not be read as further source
    // rows: three are copied, and the copy ends.
    const CopyResult copied = file.appendTo(records.database);
    EXPECT_EQ(copied.stored, 3);
    EXPECT_FALSE(copied.failed);
    EXPECT_EQ(titles(records.database), QStringList({"T1", "T2", "T3", "T1", "T2", "T3"}));
    // The nine texts and the title are copied; department and backup2 to backup6 are not.
    EXPECT_EQ(queryColumn(records.database,
                          QStringLiteral("SELECT chief_complaint || present_illness || diagnosis || remarks || '|' || "
                                         "ifnull(department, '-') || ifnull(backup2, '-') FROM case_templates "
                                         "WHERE rowid > 3 ORDER BY rowid")),
              QStringList({"C1P1D1M1|--", "C2P2D2M2|--", "C3P3D3M3|--"}));
}

// A row that cannot be stored (here for a constraint of the program's table) stops the copy; the rows
// before it stay, committed, and are the ones counted.
TEST_F(TemplateExchangeTest, ImportFailingPartWayKeepsTheRowsStoredBeforeIt) {
    // Two and a half batches; the row in the middle of the second is refused.
    const int rows = exchangeBatchRows * 5 / 2;
    // With batches of 100 rows, say, there would be 250 rows and number 150 would be refused: 149
    // stay, 100 from the first batch and 49 from the second.
    const int refused = exchangeBatchRows * 3 / 2;
    makeFile(path("many.db"),
             {QStringLiteral("CREATE TABLE case_templates (%1)").arg(sixteenColumns), templateRows(rows)});
    // The CHECK stands in the program's table, not in the file, so opening the file succeeds and
    // the failure comes while storing.
    ASSERT_TRUE(records.database.exec(
        QStringLiteral("DROP TABLE case_templates; CREATE TABLE case_templates (%1, CHECK (backup1 <> 'T%2'))")
            .arg(sixteenColumns)
            .arg(refused)));
    TemplateImportFile file;
    ASSERT_EQ(file.open(path("many.db")), TemplateImportFile::Opening::Opened);
    QList<QPair<int, int>> progress;
    const CopyResult copied = file.appendTo(records.database, [&progress](int stored, int total) {
        progress.append({stored, total});
    });
    EXPECT_TRUE(copied.failed);
    EXPECT_EQ(copied.stored, refused - 1);
    EXPECT_EQ(rowCount(records.database, QStringLiteral("case_templates")), refused - 1);
    EXPECT_EQ(titles(records.database).constLast(), QStringLiteral("T%1").arg(refused - 1));
    // Progress is told after a full batch; the broken second batch adds no report, though its
    // first rows are kept.
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{exchangeBatchRows, rows}}));
    // A transaction left open would keep the stored rows uncommitted and hold up later writers.
    EXPECT_FALSE(records.database.inTransaction());

}

// A value over the 1 MB limit refuses the whole file before anything is copied, naming its row.
TEST_F(TemplateExchangeTest, ImportRefusesAFileWithAValueTooLongAndNamesItsRow) {
    // 1048577 is one more than 1024 times 1024, while 1000000 stays below it. The blob shows that
    // the limit is not confined to text values.
    const struct {
        const char* value;
        TemplateImportFile::Opening opening;
    } cases[] = {
        {"zeroblob(2000000)", TemplateImportFile::Opening::ValueTooLong},
        {"printf('%.*c', 1048577, 'x')", TemplateImportFile::Opening::ValueTooLong},
        {"printf('%.*c', 1000000, 'x')", TemplateImportFile::Opening::Opened},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The table left by the last round would make CREATE TABLE fail.
        QFile::remove(path("long.db"));
        makeFile(path("long.db"),
                 {QStringLiteral("CREATE TABLE case_templates (%1)").arg(sixteenColumns), templateRows(4),
                  QStringLiteral("UPDATE case_templates SET remarks = %1 WHERE backup1 = 'T3'").arg(c.value)});
        TemplateImportFile file;
        ASSERT_EQ(file.open(path("long.db")), c.opening);
        if (c.opening == TemplateImportFile::Opening::ValueTooLong) {
            // Rows are counted from 1, and T3 was inserted third.
            EXPECT_EQ(file.tooLongRow(), 3);
            EXPECT_EQ(file.appendTo(records.database).stored, 0);
            EXPECT_TRUE(titles(records.database).isEmpty());
        } else {
            EXPECT_EQ(file.rowCount(), 4);
        }
    }
}

TEST_F(TemplateExchangeTest, ExportWithoutTemplatesMakesAnEmptyTable) {
    TemplateExportFile file;
    ASSERT_EQ(file.open(path("out.db")), TemplateExportFile::Opening::Opened);
    // Having nothing to copy is a success with a count of 0, not a failure.
    const CopyResult copied = file.appendTemplatesOf(records.database);
    EXPECT_EQ(copied.stored, 0);
    EXPECT_FALSE(copied.failed);
    file.close();
    Database exported;
    ASSERT_TRUE(exported.open(path("out.db"), false));
    EXPECT_EQ(rowCount(exported, QStringLiteral("case_templates")), 0);
    EXPECT_EQ(queryColumn(exported, QStringLiteral("SELECT count(*) FROM pragma_table_info('case_templates')")),
              QStringList{"16"});
}

TEST_F(TemplateExchangeTest, ExportingTwiceAppendsEveryTemplateAgain) {
    ASSERT_TRUE(records.database.exec(templateRows(2)));
    for (int run = 0; run < 2; ++run) {
        // The second run's new object meets the file, table and rows that the first run left
        // behind.
        TemplateExportFile file;
        ASSERT_EQ(file.open(path("out.db")), TemplateExportFile::Opening::Opened);
        EXPECT_EQ(file.appendTemplatesOf(records.database).stored, 2);
    }
    EXPECT_EQ(titlesIn(path("out.db")), QStringList({"T1", "T2", "T1", "T2"}));
    // The columns not copied hold the empty text, not NULL.
    Database exported;
    ASSERT_TRUE(exported.open(path("out.db"), false));
    // quote() writes an empty text as two quote marks and NULL as the word NULL, so six empty
    // columns give twelve marks. The source rows held 科 in department and b2 in backup2, which
    // shows that neither was carried over.
    EXPECT_EQ(queryColumn(exported, QStringLiteral("SELECT chief_complaint || remarks || '|' || quote(department) || "
                                                   "quote(backup2) || quote(backup3) || quote(backup4) || "
                                                   "quote(backup5) || quote(backup6) FROM case_templates LIMIT 1")),
              QStringList{"C1M1|''''''''''''"});
}

// An existing file is someone's: when it cannot take the templates it is closed and kept as it was.
TEST_F(TemplateExchangeTest, ExportKeepsAnExistingFileItCannotUse) {
    writeBytes(path("text.db"), QByteArray("not a database at all\n").repeated(200));
    makeFile(path("view.db"),
             {QStringLiteral("CREATE TABLE t (a)"), QStringLiteral("CREATE VIEW case_templates AS SELECT * FROM t")});
    // Unlike the import, the export reports the text file as FileFailed.
    const std::pair<const char*, TemplateExportFile::Opening> cases[] = {
        {"text.db", TemplateExportFile::Opening::FileFailed}, {"view.db", TemplateExportFile::Opening::TableUnusable}};
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        const QByteArray before = bytesOf(path(name));
        TemplateExportFile file;
        EXPECT_EQ(file.open(path(name)), expected);
        EXPECT_EQ(bytesOf(path(name)), before);
    }
}

TEST_F(TemplateExchangeTest, ExportFailingPartWayKeepsTheRowsWrittenBeforeIt) {
    ASSERT_TRUE(records.database.exec(templateRows(1600)));
    // With no comma before it, the CHECK belongs to backup6, the last column; SQLite lets such a
    // rule name another column, here backup1.
    makeFile(path("out.db"),
             {QStringLiteral("CREATE TABLE case_templates (%1 CHECK (backup1 <> 'T1200'))").arg(sixteenColumns)});
    TemplateExportFile file;
    ASSERT_EQ(file.open(path("out.db")), TemplateExportFile::Opening::Opened);
    const CopyResult copied = file.appendTemplatesOf(records.database);
    file.close();
    EXPECT_TRUE(copied.failed);
    // Rows go over in the order of their titles, so T1 to T1199 are stored when T1200 is refused.
    EXPECT_EQ(copied.stored, 1199);
    EXPECT_EQ(titlesIn(path("out.db")).size(), 1199);
    EXPECT_EQ(rowCount(records.database, QStringLiteral("case_templates")), 1600);
}

}  // namespace
}  // namespace qarn::test
