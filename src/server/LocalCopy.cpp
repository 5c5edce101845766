/*
 * Copies the tables of a local database file into an empty server database. The schema is created
 * first; then one write transaction covers the check that every table is empty, the COPY of each
 * table and a recount of its rows. An error or a table that already holds rows returns before the
 * commit, so the result says Copied only once the commit has succeeded.
 */
#include "server/LocalCopy.h"

#include "datastore/Database.h"
#include "datastore/Schema.h"
#include "server/PgConnection.h"
#include "server/ServerLists.h"
#include "server/ServerSchema.h"

#include <QStringList>

namespace qarn {

namespace {

constexpr int integerType = 3;
// A chunk is handed over once it reaches 1 MiB, so a large table is never held in memory whole.
// The last row may take it past that size.
constexpr qsizetype copyChunkBytes = 1 << 20;

// A value in COPY's text form: backslash, tab, newline and carriage return escaped.
void appendCopyText(QByteArray& out, std::string_view text) {
    // COPY ends a column at a tab and a row at a newline, and reads \N as NULL. Unescaped, a text
    // holding a tab would shift the columns after it, and a typed \N would be stored as NULL;
    // escaped it is sent as \\N and stays text.
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
}

// The local columns as the server keeps them: integers as integers, texts as texts, NULL as 0 or
// the empty text (how the program reads them either way).
QString localSelect(const TableSchema& table) {
    QStringList columns;
    for (const FieldDefinition& field : table.fields) {
        columns << (field.typeCode == integerType ? QStringLiteral("coalesce(CAST(%1 AS INTEGER), 0)")
                                                  : QStringLiteral("coalesce(CAST(%1 AS TEXT), '')"))
                       .arg(field.name);
    }
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(QStringLiteral(", ")), table.name);
}

QByteArray copyStatement(const TableSchema& table) {
    QStringList columns;
    // Names the columns in the same order as localSelect(), since COPY matches values to columns
    // by position alone.
    for (const FieldDefinition& field : table.fields) columns << field.name;
    return QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table.name, columns.join(QStringLiteral(", "))).toUtf8();
}

// Sends one table's rows; the number sent, or -1 when the local table could not be read.
std::int64_t copyTable(Database& local, PgConnection& server, const TableSchema& table, QString& error) {
    Statement rows(local.connection(), localSelect(table));
    if (!rows.isValid()) {
        error = QStringLiteral("the local table %1 cannot be read").arg(table.name);
        return -1;
    }
    std::int64_t sent = 0;
    bool readFailed = false;
    bool finished = false;  // a statement stepped after its end starts again
    const int columns = static_cast<int>(table.fields.size());
    // The callback is asked for one chunk at a time and returns false when there is nothing more
    // to send.
    const bool copied = server.copyIn(copyStatement(table).constData(), [&](QByteArray& chunk) {
        while (!finished && chunk.size() < copyChunkBytes) {
            if (!rows.step()) {
                // step() gives false both at the end and on an error; done() tells the two apart.
                readFailed = !rows.done();
                finished = true;
                break;
            }
            for (int column = 0; column < columns; ++column) {
                if (column > 0) chunk += '\t';
                appendCopyText(chunk, rows.utf8Text(column));
            }
            chunk += '\n';
            ++sent;
        }
        // The last, partly filled chunk still returns true. The call after it finds finished set,
        // adds nothing and returns false for the empty chunk.
        return !chunk.isEmpty() && !readFailed;
    });
    // Checked before the copy's own result, so that a local read error is reported as such and not
    // as a server error.
    if (readFailed) {
        error = QStringLiteral("the local table %1 could not be read to its end").arg(table.name);
        return -1;
    }
    if (!copied) {
        error = server.lastError();
        return -1;
    }
    return sent;
}

LocalCopyResult failed(QString error) {
    LocalCopyResult result;
    result.error = std::move(error);
    return result;
}

}  // namespace

LocalCopyResult copyLocalRecordsToServer(Database& local, PgConnection& server, const LocalCopyProgress& progress) {
    const QString schemaError = createServerSchema(server);
    if (!schemaError.isEmpty()) return failed(schemaError);

    // Opened before the tables are counted, so the emptiness check and the copy belong to one
    // transaction.
    PgWriteTransaction transaction(server);
    if (!transaction.started()) return failed(server.lastError());
    for (const TableSchema& table : programTables()) {
        const auto count = server::rowCount(server, table.name);
        if (!count) return failed(count.error());
        // A single row in one table is enough to refuse the copy, before anything is sent.
        if (*count > 0) {
            LocalCopyResult result;
            result.outcome = LocalCopyOutcome::ServerNotEmpty;
            return result;
        }
    }

    // One read of the local file, so that the copy is one moment of it.
    ReadTransaction oneRead(local);
    LocalCopyResult result;
    const int tables = static_cast<int>(programTables().size());
    int done = 0;
    for (const TableSchema& table : programTables()) {
        QString error;
        const std::int64_t sent = copyTable(local, server, table, error);
        if (sent < 0) return failed(error);
        const auto stored = server::rowCount(server, table.name);
        if (!stored) return failed(stored.error());
        // With 1,200 rows sent and 1,199 counted the whole copy is given up, including the tables
        // already done, as nothing is committed yet.
        if (*stored != sent)
            return failed(QStringLiteral("%1: %2 rows sent, %3 stored").arg(table.name).arg(sent).arg(*stored));
        if (table.name == QLatin1String("patient_info")) result.patients = sent;
        if (table.name == QLatin1String("cases")) result.cases = sent;
        // Progress counts finished tables, not rows: with 8 tables the first call gets 1 and 8.
        // The commit is still to come after the last call.
        if (progress) progress(++done, tables);
    }
    if (!transaction.commit()) return failed(server.lastError());
    // Set only after the commit, so a failed commit is never reported as a copy.
    result.outcome = LocalCopyOutcome::Copied;
    return result;
}

LocalCopyResult copyLocalFileToServer(const QString& localFile, PgConnection& server) {
    Database local;
    if (!openDatabaseFile(local, localFile)) return failed(QStringLiteral("the local database %1 cannot be opened").arg(localFile));
    return copyLocalRecordsToServer(local, server);
}

}  // namespace qarn
