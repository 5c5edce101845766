/*
 * Holds the definitions of the program's tables and uses them in two steps on a Database the
 * caller passes in. openDatabaseFile decides whether a file may be used: it looks at the raw bytes
 * first, then opens the file through SQLite, checks its soundness by a test chosen by size, and
 * last compares its schema with what is known. createMissingTables then needs that open database
 * and walks the list from programTables, adding what is absent. Refusals are logged and returned
 * as false, while a failed creation comes back as the message to show.
 */
#include "datastore/Schema.h"

#include "datastore/KnownSchema.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace qarn {

namespace {

constexpr int integerType = 3;
constexpr int textType = 10;

// The name is read as Latin-1, which is enough for the ASCII column names used here.
FieldDefinition integerColumn(const char* name) {
    return {QString::fromLatin1(name), integerType, 0};
}
FieldDefinition textColumn(const char* name) {
    return {QString::fromLatin1(name), textType, 0};
}

// Shared by the eight quick phrase tables; address_phrases has its own single column instead.
std::vector<FieldDefinition> phraseColumns() {
    return {integerColumn("location"), textColumn("phrase")};
}

// The braces follow the member order of TableSchema, where the index statement comes before the
// creation message, unlike the parameters here. Both are QString, so a swap would compile
// unnoticed. Leaving out the last two arguments gives empty texts, and createMissingTables then
// runs no index step.
TableSchema table(const char* name, std::vector<FieldDefinition> fields, const QString& createFailureMessage,
                  const QString& indexStatement = {}, const QString& indexFailureMessage = {}) {
    return {QString::fromLatin1(name), std::move(fields), indexStatement, createFailureMessage, indexFailureMessage};
}

// The order of the push_back calls is the order of the tables, and so their ids: patient_info at
// position 0 is 1, case_templates at position 12 is 13. A table put in between would shift the id
// of each one after it.
std::vector<TableSchema> makeProgramTables() {
    std::vector<TableSchema> tables;
    // Both CREATE INDEX statements travel in one string that goes to a single exec call, so they
    // share one failure message.
    tables.push_back(table(
        "patient_info",
        {textColumn("name"), integerColumn("gender"), integerColumn("age"), textColumn("nation"),
         integerColumn("marital_status"), textColumn("phone"), textColumn("id_card_no"), textColumn("address"),
         textColumn("occupation"), textColumn("medical_record_id"), textColumn("full_section"), textColumn("backup1"),
         textColumn("backup2"), textColumn("backup3"), textColumn("backup4"), textColumn("backup5")},
        QStringLiteral("个人信息表创建失败。"),
        QStringLiteral("CREATE INDEX uk_case_id1 ON patient_info (medical_record_id);"
                       "CREATE INDEX shouji1 ON patient_info (phone);"),
        QStringLiteral("创建个人信息表病历号索引，手机号索引失败。")));
    // visit_date is a text column, so its index orders the visits as text, not as dates.
    tables.push_back(table("cases",
                           {textColumn("treatment_id"),
                            textColumn("chief_complaint"),
                            textColumn("present_illness"),
                            textColumn("physical_exam"),
                            textColumn("past_history"),
                            textColumn("diagnosis"),
                            textColumn("treatment_principle"),
                            textColumn("prescription_treatment"),
                            textColumn("doctor_note"),
                            textColumn("remarks"),
                            textColumn("doctor"),
                            textColumn("visit_date"),
                            textColumn("medical_record_id"),
                            integerColumn("age"),
                            textColumn("department"),
                            textColumn("backup1"),
                            textColumn("backup2"),
                            textColumn("backup3"),
                            textColumn("backup4"),
                            textColumn("backup5"),
                            textColumn("backup6")},
                           QStringLiteral("病例信息表创建失败。"),
                           QStringLiteral("CREATE INDEX uk_case_id2 ON cases (medical_record_id);"
                                          "CREATE INDEX jiuzhengriqi ON cases (visit_date);"),
                           QStringLiteral("创建病例信息表病历号索引失败。")));
    tables.push_back(table("doctors",
                           {textColumn("name"), integerColumn("gender"), textColumn("phone"), textColumn("employee_id"),
                            textColumn("id_card"), textColumn("specialty")},
                           QStringLiteral("医师信息表创建失败。")));
    tables.push_back(table("chief_complaint_phrases", phraseColumns(), QStringLiteral("快捷短语主诉表创建失败。")));
    tables.push_back(table("present_illness_phrases", phraseColumns(), QStringLiteral("快捷短语现病史表创建失败。")));
    tables.push_back(table("physical_exam_phrases", phraseColumns(), QStringLiteral("快捷短语体格检查表创建失败。")));
    tables.push_back(
        table("past_medical_history_phrases", phraseColumns(), QStringLiteral("快捷短语既往史表创建失败。")));
    tables.push_back(table("diagnosis_phrases", phraseColumns(), QStringLiteral("快捷短语诊断表创建失败。")));
    tables.push_back(
        table("treatment_principle_phrases", phraseColumns(), QStringLiteral("快捷短语治疗原则表创建失败。")));
    tables.push_back(table("prescription_phrases", phraseColumns(), QStringLiteral("快捷短语处方表创建失败。")));
    tables.push_back(table("remark_phrases", phraseColumns(), QStringLiteral("快捷短语备注表创建失败。")));
    tables.push_back(table("address_phrases", {textColumn("address")}, QStringLiteral("快捷短语地址表创建失败。")));
    // The columns of cases without the five that belong to one visit: treatment_id, doctor,
    // visit_date, medical_record_id and age.
    tables.push_back(table("case_templates",
                           {textColumn("chief_complaint"), textColumn("present_illness"), textColumn("physical_exam"),
                            textColumn("past_history"), textColumn("diagnosis"), textColumn("treatment_principle"),
                            textColumn("prescription_treatment"), textColumn("doctor_note"), textColumn("remarks"),
                            textColumn("department"), textColumn("backup1"), textColumn("backup2"),
                            textColumn("backup3"), textColumn("backup4"), textColumn("backup5"), textColumn("backup6")},
                           QStringLiteral("病例模板表创建失败。")));
    return tables;
}

// True when the file is empty or starts with the SQLite header; read without SQLite, so that
// nothing can be written to a file that is something else.
bool mayBeDatabase(const QString& fileName) {
    QFile file(fileName);
    // An absent file passes because openDatabaseFile is also the way to create one.
    if (!file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly)) return false;
    if (file.size() == 0) return true;
    // The explicit length 16 takes in the NUL that ends the literal: 15 characters and the NUL
    // make up the SQLite header. A file with fewer bytes gives a shorter read, which compares
    // unequal.
    static const QByteArray header("SQLite format 3", 16);
    return file.read(header.size()) == header;
}

// A sound database answers with exactly one row, "ok"; a damaged one gives rows describing the
// problems. So the first row must be "ok", a second step must find no row, and done() must confirm
// that the statement ended there rather than failed.
bool passesQuickCheck(Database& database) {
    CachedStatement check = database.cachedStatement(QStringLiteral("PRAGMA quick_check"));
    if (!check) return false;
    if (!check->step()) return false;
    const bool ok = check->text(0) == QLatin1String("ok") && !check->step() && check->done();
    if (!ok) qWarning().noquote() << "Quick check -" << check->text(0);
    return ok;
}

// For a larger file: its header and its whole schema must read back, and SQLite's own page count
// must agree with the file's size, so a file cut short or not a database is still refused.
bool passesStructureCheck(Database& database, qint64 fileSize) {
    // The count in column 0 is never looked at: selecting it makes SQLite read the schema, so an
    // unreadable one fails the statement. Column 1 must equal the file size exactly, for example
    // 2560 pages of 4096 bytes for a file of 10485760.
    CachedStatement check =
        database.cachedStatement(QStringLiteral("SELECT (SELECT count(*) FROM sqlite_master), page_count * page_size "
                                                "FROM pragma_page_count, pragma_page_size"));
    if (!check) return false;
    if (!check->step()) return false;
    const bool ok = check->int64Value(1) == fileSize;
    if (!ok) qWarning().noquote() << "Structure check -" << check->int64Value(1) << "bytes of pages in a file of" << fileSize;
    return ok;
}

// The limit is inclusive: a file of exactly 4194304 bytes still gets the quick check, one byte
// more gets the structure check. A new, empty file has size 0 and takes the quick check.
bool passesOpeningCheck(Database& database, const QString& fileName) {
    const qint64 size = QFileInfo(fileName).size();
    return size <= fullOpeningCheckBytes ? passesQuickCheck(database) : passesStructureCheck(database, size);
}

}  // namespace

// Built on the first call and kept until the program ends, so references into it stay valid.
const std::vector<TableSchema>& programTables() {
    static const std::vector<TableSchema> tables = makeProgramTables();
    return tables;
}

// Whatever was open before is closed first, even when the new file is then refused. On false the
// database is left closed; on true it is open, though its tables may still be missing.
bool openDatabaseFile(Database& database, const QString& fileName) {
    database.close();
    const auto refuse = [&database, &fileName](const QString& reason) {
        qWarning().noquote() << "database file refused:" << fileName << reason;
        database.close();
        return false;
    };
    if (fileName.isEmpty() || QFileInfo(fileName).isDir()) return refuse(QStringLiteral("no file name"));
    // Must come before open(), since it is the test that keeps SQLite away from a foreign file.
    if (!mayBeDatabase(fileName)) return refuse(QStringLiteral("not an SQLite database"));
    // The checks run before anything could write: a damaged file, or one that brings more than the
    // program's tables and indexes, is refused as it is.
    if (!database.open(fileName, true)) return refuse(QStringLiteral("cannot be opened"));
    if (!passesOpeningCheck(database, fileName)) return refuse(QStringLiteral("fails the opening check"));
    // The returned text doubles as the reason in the log; empty means that nothing unknown was
    // found.
    const QString unknown = unknownSchemaObject(database.connection());
    if (!unknown.isEmpty()) return refuse(unknown);
    return true;
}

QString createMissingTables(Database& database) {
    for (const TableSchema& schema : programTables()) {
        // An existing table is skipped whole: neither its columns nor its indexes are compared
        // with the schema here.
        if (database.tableExists(schema.name)) continue;
        if (!database.createTable(schema.name, schema.fields)) return schema.createFailureMessage;
        // Runs only after its table was created; when it fails, that table stays in the database.
        if (!schema.indexStatement.isEmpty() && !database.exec(schema.indexStatement))
            return schema.indexFailureMessage;
    }
    return {};
}

}  // namespace qarn
