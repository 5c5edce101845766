/*
 * Creates the record tables on the server in one transaction, from the field definitions the
 * program already has. One sequence numbers inserts, updates and deletions alike, and triggers
 * assign those numbers, raise row versions and notify listeners, so code that writes rows does
 * none of this itself. The sequence and trigger functions must come before the tables that use
 * them. Tables already present are skipped, and a failure rolls back whatever was made.
 */
#include "server/ServerSchema.h"

#include "datastore/Schema.h"
#include "server/PgConnection.h"

#include <QStringList>

namespace qarn {

namespace {

constexpr int integerType = 3;
// Programs exclude one another only while they use the same key, so changing it would let two
// versions create tables side by side.
constexpr std::int64_t schemaLockKey = 0x71617273;  // "qars"

// Stamps each written row with the next change number and its version, and wakes the listeners.
// pg_notify folds equal payloads of one transaction into one notification.
const char stampFunction[] = R"(
CREATE OR REPLACE FUNCTION qarn_stamp_row() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  NEW.change_seq := nextval('qarn_change_seq');
  IF TG_OP = 'UPDATE' THEN
    NEW.row_version := OLD.row_version + 1;
  ELSE
    NEW.row_version := 1;
  END IF;
  PERFORM pg_notify('qarn_changes', TG_TABLE_NAME);
  RETURN NEW;
END $$)";

// The insert leaves out change_seq, so the column's default draws it from the shared sequence and
// a deletion takes its place among the other changes.
const char tombstoneFunction[] = R"(
CREATE OR REPLACE FUNCTION qarn_record_deletion() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO deleted_rows (table_name, row_id) VALUES (TG_TABLE_NAME, OLD.id);
  PERFORM pg_notify('qarn_changes', TG_TABLE_NAME);
  RETURN OLD;
END $$)";

// A field age of integerType becomes "age integer NOT NULL DEFAULT 0"; other type codes become
// text with an empty default. The key is GENERATED ALWAYS, so an ordinary insert can't choose its
// own id.
QString createTableStatement(const TableSchema& table) {
    QStringList columns{QStringLiteral("id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY")};
    for (const FieldDefinition& field : table.fields) {
        // The local database stores NULL as an empty text or 0; the server keeps that form.
        const bool integer = field.typeCode == integerType;
        columns << QStringLiteral("%1 %2 NOT NULL DEFAULT %3")
                       .arg(field.name, integer ? QStringLiteral("integer") : QStringLiteral("text"),
                            integer ? QStringLiteral("0") : QStringLiteral("''"));
    }
    // The stamp trigger overwrites both defaults on insert. The default has by then drawn a number
    // too, so change numbers rise with gaps.
    columns << QStringLiteral("row_version bigint NOT NULL DEFAULT 1")
            << QStringLiteral("change_seq bigint NOT NULL DEFAULT nextval('qarn_change_seq')");
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, columns.join(QStringLiteral(", ")));
}

// The order counts: the table must exist before its indexes and triggers.
QStringList tableStatements(const TableSchema& table) {
    const QString name = table.name;
    QStringList statements{createTableStatement(table),
                           QStringLiteral("CREATE INDEX %1_change_seq ON %1 (change_seq)").arg(name),
                           QStringLiteral("CREATE TRIGGER %1_stamp BEFORE INSERT OR UPDATE ON %1 "
                                          "FOR EACH ROW EXECUTE FUNCTION qarn_stamp_row()")
                               .arg(name),
                           QStringLiteral("CREATE TRIGGER %1_deletion AFTER DELETE ON %1 "
                                          "FOR EACH ROW EXECUTE FUNCTION qarn_record_deletion()")
                               .arg(name)};
    if (name == QLatin1String("patient_info")) {
        // addPatientWithFirstCase relies on this constraint to learn that a number is taken.
        statements << QStringLiteral("ALTER TABLE patient_info ADD CONSTRAINT patient_info_medical_record_id_key "
                                     "UNIQUE (medical_record_id)")
                   << QStringLiteral("CREATE INDEX patient_info_phone ON patient_info (phone)");
    } else if (name == QLatin1String("cases")) {
        // With id as second column the index also delivers one patient's cases in the order
        // patientCases asks for.
        statements << QStringLiteral("CREATE INDEX cases_medical_record_id ON cases (medical_record_id, id)")
                   << QStringLiteral("CREATE INDEX cases_visit_date ON cases (visit_date)");
    }
    return statements;
}

// to_regclass gives NULL for an unknown name instead of an error, which would abort the
// transaction.
bool tableExists(PgConnection& connection, const QString& name) {
    const PgResult result = connection.exec("SELECT to_regclass($1) IS NOT NULL", PgParams().add(name));
    return result.ok() && result.text(0, 0) == QLatin1String("t");
}

}  // namespace

QString createServerSchema(PgConnection& connection) {
    if (!connection.run("BEGIN")) return connection.lastError();
    // Two programs starting at once: the second waits and then finds the tables made.
    bool ok = connection.run("SELECT pg_advisory_xact_lock($1)", PgParams().add(schemaLockKey)) &&
              connection.run("CREATE SEQUENCE IF NOT EXISTS qarn_change_seq") && connection.run(stampFunction) &&
              connection.run("CREATE TABLE IF NOT EXISTS deleted_rows (table_name text NOT NULL, row_id bigint "
                             "NOT NULL, change_seq bigint NOT NULL DEFAULT nextval('qarn_change_seq') PRIMARY KEY)") &&
              connection.run(tombstoneFunction);
    for (const TableSchema& table : programTables()) {
        if (!ok) break;
        // A table that exists is left as it is, so a field added to the program's list later does
        // not reach it from here.
        if (tableExists(connection, table.name)) continue;
        for (const QString& statement : tableStatements(table)) {
            ok = connection.run(statement.toUtf8().constData());
            if (!ok) break;
        }
    }
    if (ok) {
        const PgResult commit = connection.exec("COMMIT");
        // PostgreSQL answers COMMIT in an aborted transaction with the tag ROLLBACK and no error,
        // so the tag is checked as well.
        if (commit.ok() && commit.commandTag() == "COMMIT") return {};
    }
    // Copied before the ROLLBACK, which is a command of its own on the same connection.
    const QString error = connection.lastError();
    connection.run("ROLLBACK");
    return error;
}

}  // namespace qarn
