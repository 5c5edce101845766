#include "datastore/KnownSchema.h"

#include "datastore/Database.h"
#include "datastore/Schema.h"

#include <sqlite3.h>

#include <QFile>
#include <QRegularExpression>
#include <utility>

namespace qarn {
namespace {

bool isKnownTable(const QString& name) {
    for (const TableSchema& table : programTables())
        if (name.compare(table.name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// SQLite's own tables: AUTOINCREMENT's counters and ANALYZE's statistics.
bool isSqliteTable(const QString& name) {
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
        if (name.compare(knownName, Qt::CaseInsensitive) == 0) return table.compare(owner, Qt::CaseInsensitive) == 0;
    }
    // The index SQLite makes for a UNIQUE or PRIMARY KEY constraint of a table's declaration.
    return name.startsWith(QLatin1String("sqlite_autoindex_"), Qt::CaseInsensitive) && isKnownTable(table);
}

}  // namespace

bool refuseSchemaCode(sqlite3* db) {
    const auto set = [db](int option, int value) {
        int now = -1;
        return sqlite3_db_config(db, option, value, &now) == SQLITE_OK && now == value;
    };
    return set(SQLITE_DBCONFIG_ENABLE_TRIGGER, 0) && set(SQLITE_DBCONFIG_ENABLE_VIEW, 0) &&
           set(SQLITE_DBCONFIG_DEFENSIVE, 1) && set(SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0);
}

QString unknownSchemaObject(sqlite3* db) {
    if (!db) return QStringLiteral("no database");
    Statement objects(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema"));
    if (!objects.isValid()) return QStringLiteral("schema unreadable: ") + QString::fromUtf8(sqlite3_errmsg(db));
    while (objects.step()) {
        const QString type = objects.text(0);
        const QString name = objects.text(1);
        const QString table = objects.text(2);
        if (type == QLatin1String("table")) {
            if (isSqliteTable(name)) continue;
            if (!isKnownTable(name)) return QStringLiteral("unknown table %1").arg(name);
            static const QRegularExpression virtualTable(QStringLiteral("^\\s*CREATE\\s+VIRTUAL\\s"),
                                                         QRegularExpression::CaseInsensitiveOption);
            if (virtualTable.match(objects.text(3)).hasMatch()) return QStringLiteral("virtual table %1").arg(name);
        } else if (type == QLatin1String("index")) {
            if (!isKnownIndex(name, table)) return QStringLiteral("unknown index %1 on %2").arg(name, table);
        } else {
            return QStringLiteral("%1 %2").arg(type, name);
        }
    }
    if (!objects.done()) return QStringLiteral("schema unreadable: ") + QString::fromUtf8(sqlite3_errmsg(db));
    return {};
}

QString unknownSchemaObjectOfFile(const QString& fileName) {
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{db};
    if (opened != SQLITE_OK) return fileName + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errstr(opened));
    refuseSchemaCode(db);
    return unknownSchemaObject(db);
}

}  // namespace qarn
