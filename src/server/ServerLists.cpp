/*
 * Reads and changes the doctors, the phrase lists and the case templates in the PostgreSQL
 * database, on a connection the caller passes in. Reads run one query and turn its rows into the
 * program's types. Writes open a PgWriteTransaction, run one statement in it, check the outcome
 * and only then commit, so a failed check returns before the commit. The phrase functions first
 * turn a category number into a table name, and the template functions depend on one shared column
 * order.
 */
#include "server/ServerLists.h"

#include "datastore/TableCursor.h"
#include "server/PgConnection.h"
#include "server/ReadFailure.h"
#include "text/PersonTexts.h"

namespace qarn::server {

namespace {

// Table names come from the program's own list, never from the user.
QByteArray sqlWithTable(const char* pattern, const QString& table) {
    // A statement parameter cannot stand for a table name, so the name goes into the text here
    // while values travel separately as $1, $2 and so on. Callers take constData() inside the exec
    // or run call itself, because the returned bytes live only until that expression ends.
    return QString::fromLatin1(pattern).arg(table).toUtf8();
}

// The error text comes from the connection, not from the PgResult, so call this before anything
// else runs on the connection.
template <typename T>
StoreResult<T> failure(PgConnection& connection) {
    return readFailure<T>(connection);
}

// Empty for an unknown category; the callers then fail with a text of their own before asking the
// server.
std::optional<QString> phraseTable(int category) {
    const std::optional<PhraseCategory> found = phraseCategory(category);
    if (!found) return std::nullopt;
    return tableNameOf(found->tableId);
}

// Expects the result of an INSERT ... RETURNING id for one record: exactly one row, with the new
// id in its first column.
StoreResult<RecordKey> insertedKey(PgConnection& connection, const PgResult& result) {
    if (!result.ok() || result.rows() != 1) return failure<RecordKey>(connection);
    return result.number(0, 0);
}

// The order is a contract: templateAt reads these columns by position, templateParams binds values
// in the same order, and editTemplate spells the order out again. A column added or moved here
// must change in all of them, and in addTemplate's placeholders. The last one, backup1, holds the
// title.
const char templateColumns[] =
    "chief_complaint, present_illness, physical_exam, past_history, diagnosis, treatment_principle, "
    "prescription_treatment, doctor_note, remarks, backup1";

// firstColumn is where the template columns begin: 1 when the id is selected before them, as in
// templateRows, and 0 in findTemplate. The texts fill the columns from there on, and the title is
// read from the one right after them.
TemplateRecord templateAt(const PgResult& result, int row, int firstColumn) {
    TemplateRecord record;
    for (std::size_t i = 0; i < record.texts.size(); ++i)
        record.texts[i] = result.text(row, firstColumn + static_cast<int>(i));
    record.title = result.text(row, firstColumn + static_cast<int>(record.texts.size()));
    return record;
}

PgParams templateParams(const TemplateRecord& record) {
    PgParams params;
    for (const QString& text : record.texts) params.add(text);
    // The title goes last to match backup1; editTemplate then appends the key behind it.
    params.add(record.title);
    return params;
}

}  // namespace

StoreResult<std::vector<std::pair<RecordKey, QStringList>>> doctorRows(PgConnection& connection) {
    const PgResult result = connection.exec(
        "SELECT id, name, gender, phone, employee_id, id_card, specialty FROM doctors ORDER BY id");
    if (!result.ok()) return failure<std::vector<std::pair<RecordKey, QStringList>>>(connection);
    std::vector<std::pair<RecordKey, QStringList>> rows;
    for (int row = 0; row < result.rows(); ++row) {
        // The key stays apart from the six display texts, and the stored gender number is turned
        // into its text here.
        rows.emplace_back(result.number(row, 0),
                          QStringList{result.text(row, 1),
                                      listedGenderText(static_cast<int>(result.number(row, 2))), result.text(row, 3),
                                      result.text(row, 4), result.text(row, 5), result.text(row, 6)});
    }
    return rows;
}

StoreResult<bool> employeeNumberExists(PgConnection& connection, const QString& employeeId) {
    const PgResult result =
        connection.exec("SELECT EXISTS (SELECT 1 FROM doctors WHERE employee_id = $1)", PgParams().add(employeeId));
    if (!result.ok()) return failure<bool>(connection);
    // EXISTS yields one row in either case, so an unused number is a successful false and not a
    // failure. The server writes a boolean as t or f.
    return result.text(0, 0) == QLatin1String("t");
}

StoreResult<RecordKey> addDoctor(PgConnection& connection, const DoctorFields& doctor) {
    PgWriteTransaction transaction(connection);
    if (!transaction.started()) return failure<RecordKey>(connection);
    const PgResult result = connection.exec(
        "INSERT INTO doctors (name, gender, phone, employee_id, id_card, specialty) VALUES ($1, $2, $3, $4, $5, $6) "
        "RETURNING id",
        PgParams()
            .add(doctor.name)
            .add(doctor.gender)
            .add(doctor.phone)
            .add(doctor.employeeId)
            .add(doctor.idCard)
            .add(doctor.specialty));
    const StoreResult<RecordKey> key = insertedKey(connection, result);
    // The key is handed out only after the commit succeeds, so a caller never holds the id of a
    // doctor that was not stored.
    if (!key || !transaction.commit()) return failure<RecordKey>(connection);
    return key;
}

StoreResult<QStringList> phrasesOf(PgConnection& connection, int category, int location) {
    const std::optional<QString> table = phraseTable(category);
    if (!table) return StoreResult<QStringList>::failed(QStringLiteral("no phrase category %1").arg(category));
    // The address list is read without a location, so the location argument has no effect for that
    // category.
    const bool address = category == addressPhraseCategory;
    const PgResult result =
        address ? connection.exec(sqlWithTable("SELECT address FROM %1 ORDER BY id", *table).constData())
                : connection.exec(sqlWithTable("SELECT phrase FROM %1 WHERE location = $1 ORDER BY id", *table)
                                      .constData(),
                                  PgParams().add(location));
    if (!result.ok()) return failure<QStringList>(connection);
    QStringList phrases;
    for (int row = 0; row < result.rows(); ++row) phrases << result.text(row, 0);
    return phrases;
}

StoreResult<std::vector<PhraseRow>> phraseRows(PgConnection& connection, int category) {
    const std::optional<QString> table = phraseTable(category);
    if (!table) return StoreResult<std::vector<PhraseRow>>::failed(QStringLiteral("no phrase category %1").arg(category));
    const bool address = category == addressPhraseCategory;
    // The address query puts a constant -1 where the other lists have their location, so both give
    // three columns and the loop below serves either.
    const PgResult result = connection.exec(
        sqlWithTable(address ? "SELECT id, -1, address FROM %1 ORDER BY id" : "SELECT id, location, phrase FROM %1 "
                                                                              "ORDER BY id",
                     *table)
            .constData());
    if (!result.ok()) return failure<std::vector<PhraseRow>>(connection);
    std::vector<PhraseRow> rows;
    for (int row = 0; row < result.rows(); ++row)
        rows.push_back({result.number(row, 0), static_cast<int>(result.number(row, 1)), result.text(row, 2)});
    return rows;
}

StoreResult<RecordKey> addPhrase(PgConnection& connection, int category, int location, const QString& text) {
    const std::optional<QString> table = phraseTable(category);
    if (!table) return StoreResult<RecordKey>::failed(QStringLiteral("no phrase category %1").arg(category));
    PgWriteTransaction transaction(connection);
    if (!transaction.started()) return failure<RecordKey>(connection);
    // As in phrasesOf, an address is stored without the location that was passed in.
    const PgResult result =
        category == addressPhraseCategory
            ? connection.exec(sqlWithTable("INSERT INTO %1 (address) VALUES ($1) RETURNING id", *table).constData(),
                              PgParams().add(text))
            : connection.exec(
                  sqlWithTable("INSERT INTO %1 (location, phrase) VALUES ($1, $2) RETURNING id", *table).constData(),
                  PgParams().add(location).add(text));
    const StoreResult<RecordKey> key = insertedKey(connection, result);
    if (!key || !transaction.commit()) return failure<RecordKey>(connection);
    return key;
}

// An empty optional means that every list was cleared; a number names the category that stopped
// the run, and it comes back as a value, not as a failed result. Each table has its own
// transaction, so if the third one fails, the first two stay cleared and the later ones are not
// touched.
StoreResult<std::optional<int>> clearAllPhrases(PgConnection& connection) {
    for (const PhraseCategory& category : phraseCategories()) {
        // Declared inside the loop so that one table's transaction ends before the next one
        // begins.
        PgWriteTransaction transaction(connection);
        if (!transaction.started() ||
            !connection.run(sqlWithTable("DELETE FROM %1", tableNameOf(category.tableId)).constData()) ||
            !transaction.commit()) {
            return std::optional<int>(category.category);
        }
    }
    return std::optional<int>();
}

// Positions count from 1: first 21 with limit 10 skips 20 rows and returns those numbered 21 to
// 30, or fewer at the end of the table. A first below 1 counts as 1, and a negative limit as 0,
// which gives no rows; PostgreSQL rejects negative values for either clause.
StoreResult<std::vector<TemplateRow>> templateRows(PgConnection& connection, int first, int limit) {
    const PgResult result = connection.exec(
        (QByteArray("SELECT id, ") + templateColumns + " FROM case_templates ORDER BY id OFFSET $1 LIMIT $2")
            .constData(),
        PgParams().add(std::max(first, 1) - 1).add(std::max(limit, 0)));
    if (!result.ok()) return failure<std::vector<TemplateRow>>(connection);
    std::vector<TemplateRow> rows;
    // The number is the row's place in id order, not its id, so ids missing after deletions leave
    // no gaps in the numbering.
    for (int row = 0; row < result.rows(); ++row)
        rows.push_back({std::max(first, 1) + row, result.number(row, 0), templateAt(result, row, 1)});
    return rows;
}

StoreResult<TemplateRecord> findTemplate(PgConnection& connection, RecordKey key) {
    const PgResult result = connection.exec(
        (QByteArray("SELECT ") + templateColumns + " FROM case_templates WHERE id = $1").constData(),
        PgParams().add(key));
    if (!result.ok()) return failure<TemplateRecord>(connection);
    // The query itself succeeded here, so the connection has no error to report and the text is
    // made from the key.
    if (result.rows() == 0) return StoreResult<TemplateRecord>::failed(QStringLiteral("no template %1").arg(key));
    return templateAt(result, 0, 0);
}

StoreResult<RecordKey> addTemplate(PgConnection& connection, const TemplateRecord& record) {
    PgWriteTransaction transaction(connection);
    if (!transaction.started()) return failure<RecordKey>(connection);
    // The ten placeholders stand for the ten names in templateColumns, filled by templateParams in
    // the same order.
    const PgResult result = connection.exec(
        (QByteArray("INSERT INTO case_templates (") + templateColumns +
         ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) RETURNING id")
            .constData(),
        templateParams(record));
    const StoreResult<RecordKey> key = insertedKey(connection, result);
    if (!key || !transaction.commit()) return failure<RecordKey>(connection);
    return key;
}

StoreStatus editTemplate(PgConnection& connection, RecordKey key, const TemplateRecord& record) {
    PgWriteTransaction transaction(connection);
    if (!transaction.started()) return StoreStatus::failed(connection.lastError());
    // templateParams fills $1 to $10, so the key added after it becomes $11.
    const PgResult result = connection.exec(
        "UPDATE case_templates SET chief_complaint = $1, present_illness = $2, physical_exam = $3, "
        "past_history = $4, diagnosis = $5, treatment_principle = $6, prescription_treatment = $7, "
        "doctor_note = $8, remarks = $9, backup1 = $10 WHERE id = $11",
        templateParams(record).add(key));
    if (!result.ok()) return StoreStatus::failed(connection.lastError());
    // An UPDATE that matches no row is no error in SQL, so only the count shows that the template
    // is gone. PostgreSQL counts matched rows even when their values stay the same, so saving an
    // unchanged template still succeeds.
    if (result.affectedRows() == 0) return StoreStatus::failed(QStringLiteral("no template %1").arg(key));
    if (!transaction.commit()) return StoreStatus::failed(connection.lastError());
    return StoreStatus::done();
}

// Works for a table whose key column is named id. Deleting a key that is not there is a failure,
// so a second delete of the same row reports for example "no row 7 in doctors".
StoreStatus deleteRow(PgConnection& connection, const QString& table, RecordKey key) {
    PgWriteTransaction transaction(connection);
    if (!transaction.started()) return StoreStatus::failed(connection.lastError());
    const PgResult result =
        connection.exec(sqlWithTable("DELETE FROM %1 WHERE id = $1", table).constData(), PgParams().add(key));
    if (!result.ok()) return StoreStatus::failed(connection.lastError());
    if (result.affectedRows() == 0) return StoreStatus::failed(QStringLiteral("no row %1 in %2").arg(key).arg(table));
    if (!transaction.commit()) return StoreStatus::failed(connection.lastError());
    return StoreStatus::done();
}

// count(*) returns one row even for an empty table, so 0 is a valid answer and a failure means
// that the query did not run.
StoreResult<std::int64_t> rowCount(PgConnection& connection, const QString& table) {
    const PgResult result = connection.exec(sqlWithTable("SELECT count(*) FROM %1", table).constData());
    if (!result.ok()) return failure<std::int64_t>(connection);
    return result.number(0, 0);
}

}  // namespace qarn::server
