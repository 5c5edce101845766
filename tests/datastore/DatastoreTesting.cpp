/*
 * Helpers with which tests prepare and inspect database files. Two of them open the file with
 * SQLite directly and close it again within the call, while others work on the Database they are
 * given. Failures come back as a marker string, false or empty bytes, so the calling test has to
 * check them.
 */
#include "DatastoreTesting.h"

#include <sqlite3.h>

#include <QFile>

namespace qarn::test {

DatabaseFile::DatabaseFile() : path_(dir_.filePath(QStringLiteral("qarn_Case_data.db"))) {}

QString rawValue(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    QString value = QStringLiteral("<error>");
    // SQLite can hand out a handle even when opening fails, so the close below runs on every path;
    // it and sqlite3_finalize both accept null.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK) {
            const int result = sqlite3_step(statement);
            if (result == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                value = text ? QString::fromUtf8(text) : QStringLiteral("<null>");
            } else if (result == SQLITE_DONE) {
                value = QStringLiteral("<none>");
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

bool rawExec(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                  SQLITE_OK &&
              sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened and an empty one give the same result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool makeTable(Database& database, const QString& table, const QString& columns, const QStringList& rows) {
    QString sql = QStringLiteral("CREATE TABLE %1 (%2);").arg(table, columns);
    // Rows are pasted in as SQL, so text needs its own quotes: row 1 for table a gives "INSERT
    // INTO a VALUES (1);".
    for (const QString& row : rows) sql += QStringLiteral("INSERT INTO %1 VALUES (%2);").arg(table, row);
    return database.exec(sql);
}

bool allowTriggers(Database& database) {
    return database.connection().setFlag(ConnectionFlag::Triggers, true);
}

}  // namespace qarn::test
