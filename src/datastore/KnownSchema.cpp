/*
 * Decides whether a database file's schema holds nothing beyond what the program knows.
 * refuseSchemaCode() sets the connection's flags, and unknownSchemaObject() walks the schema table
 * and returns a text for the first entry that fits no list, or an empty string when all fit.
 * Failures to read also give a text, so only an empty result means the schema was read to its end
 * and accepted.
 */
#include "datastore/KnownSchema.h"

#include "datastore/Connection.h"
#include "datastore/Schema.h"

#include <QRegularExpression>
#include <utility>

namespace qarn {
namespace {

// Ignores case because SQLite does so for table names.
bool isKnownTable(const QString& name) {
    for (const TableSchema& table : programTables())
        if (name.compare(table.name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// SQLite's own tables: AUTOINCREMENT's counters and ANALYZE's statistics.
bool isSqliteTable(const QString& name) {
    // Anchored at both ends: sqlite_stat4 matches, sqlite_stat5 and my_sqlite_stat1 do not.
    static const QRegularExpression own(QStringLiteral("^sqlite_(sequence|stat[1-4])$"),
                                        QRegularExpression::CaseInsensitiveOption);
    return own.match(name).hasMatch();
}

// Each known index with the table it belongs to.
bool isKnownIndex(const QString& name, const QString& table) {
    static const std::pair<QString, QString> known[] = {
        {QStringLiteral("uk_case_id1"), QStringLiteral("patient_info")},
        {QStringLiteral("shouji1"), QStringLiteral("patient_info")},
        {QStringLiteral("uk_case_id2"), QStringLiteral("cases")},
        {QStringLiteral("jiuzhengriqi"), QStringLiteral("cases")},
        {visitDateOtherFormsIndex, QStringLiteral("cases")},
        {patientGenderIndex, QStringLiteral("patient_info")},
    };
    for (const auto& [knownName, owner] : known) {
        // A known name settles the answer at once, and its table must fit too: shouji1 on
        // patient_info is known, shouji1 on cases is not.
        if (name.compare(knownName, Qt::CaseInsensitive) == 0) return table.compare(owner, Qt::CaseInsensitive) == 0;
    }
    // The index SQLite makes for a UNIQUE or PRIMARY KEY constraint of a table's declaration.
    return name.startsWith(QLatin1String("sqlite_autoindex_"), Qt::CaseInsensitive) && isKnownTable(table);
}

}  // namespace

// Stops at the first flag that is refused, leaving the later ones unset, so false means the
// connection is only partly restricted.
bool refuseSchemaCode(Connection& connection) {
    return connection.setFlag(ConnectionFlag::Triggers, false) && connection.setFlag(ConnectionFlag::Views, false) &&
           connection.setFlag(ConnectionFlag::Defensive, true) && connection.setFlag(ConnectionFlag::TrustedSchema, false);
}

QString unknownSchemaObject(Connection& connection) {
    if (!connection.isOpen()) return QStringLiteral("no database");
    Statement objects(connection, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema"));
    if (!objects.isValid()) return QStringLiteral("schema unreadable: ") + connection.errorText();
    while (objects.step()) {
        const QString type = objects.text(0);
        const QString name = objects.text(1);
        const QString table = objects.text(2);
        if (type == QLatin1String("table")) {
            if (isSqliteTable(name)) continue;
            if (!isKnownTable(name)) return QStringLiteral("unknown table %1").arg(name);
            static const QRegularExpression virtualTable(QStringLiteral("^\\s*CREATE\\s+VIRTUAL\\s"),
                                                         QRegularExpression::CaseInsensitiveOption);
            // SQLite lists a virtual table with type "table" as well, so its declaration must be
            // looked at: one named patient_info would pass the name test above.
            if (virtualTable.match(objects.text(3)).hasMatch()) return QStringLiteral("virtual table %1").arg(name);
        } else if (type == QLatin1String("index")) {
            if (!isKnownIndex(name, table)) return QStringLiteral("unknown index %1 on %2").arg(name, table);
        } else {
            // What remains is a trigger or a view, refused whatever its name; the result reads
            // like "trigger abc".
            return QStringLiteral("%1 %2").arg(type, name);
        }
    }
    // The loop also ends when a step fails. Without this test, a schema read only in part would
    // pass as known.
    if (!objects.done()) return QStringLiteral("schema unreadable: ") + connection.errorText();
    return {};
}

QString unknownSchemaObjectOfFile(const QString& fileName) {
    Connection connection;
    if (!connection.open(fileName, OpenMode::ReadOnly)) return fileName + QStringLiteral(": ") + connection.errorText();
    // Comes before the first statement, so the schema is read with the flags already set.
    refuseSchemaCode(connection);
    return unknownSchemaObject(connection);
}

}  // namespace qarn
