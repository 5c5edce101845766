#include "server/ServerBackup.h"

#include "datastore/Schema.h"
#include "platform/DurableFiles.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>

namespace qarn {

namespace {

constexpr int toolMilliseconds = 6 * 60 * 60 * 1000;

// libpq's environment for the tools: no connection string to quote, no password on a command line.
// A typed password goes through a private password file that lives as long as the tool runs.
class ToolEnvironment {
public:
    explicit ToolEnvironment(const ServerAddress& address) {
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("PGHOST"), address.host);
        environment_.insert(QStringLiteral("PGPORT"), QString::number(address.port));
        environment_.insert(QStringLiteral("PGUSER"), address.user);
        environment_.insert(QStringLiteral("PGDATABASE"), address.database);
        environment_.insert(QStringLiteral("PGSSLMODE"), address.sslMode);
        environment_.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
        if (!address.password.isEmpty() && passwordFile_.open()) {
            QString escaped = address.password;
            escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char(':'), QStringLiteral("\\:"));
            passwordFile_.write(QStringLiteral("*:*:*:*:%1\n").arg(escaped).toUtf8());
            passwordFile_.flush();
            environment_.insert(QStringLiteral("PGPASSFILE"), passwordFile_.fileName());
        }
    }
    const QProcessEnvironment& environment() const { return environment_; }

private:
    QProcessEnvironment environment_;
    QTemporaryFile passwordFile_;  // created with owner-only permissions
};

// The PostgreSQL client program of that name: Debian's wrapper on the PATH picks the version.
QString tool(const char* name) {
    return QString::fromLatin1(name);
}

ServerBackupResult runTool(const ServerAddress& address, const QString& program, const QStringList& arguments,
                           QByteArray* output = nullptr) {
    ToolEnvironment environment(address);
    QProcess process;
    process.setProcessEnvironment(environment.environment());
    process.start(program, arguments);
    ServerBackupResult result;
    if (!process.waitForStarted()) {
        result.error = QStringLiteral("%1 cannot be started: %2").arg(program, process.errorString());
        return result;
    }
    QByteArray collected;
    while (!process.waitForFinished(200)) {
        if (process.state() == QProcess::NotRunning) break;
        collected += process.readAllStandardOutput();
    }
    collected += process.readAllStandardOutput();
    if (output) *output = collected;
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!result.ok) {
        result.error = QStringLiteral("%1: %2").arg(program, QString::fromUtf8(process.readAllStandardError()).trimmed());
        qWarning().noquote() << result.error;
    }
    return result;
}

ServerBackupResult failure(QString error) {
    qWarning().noquote() << error;
    return {false, std::move(error)};
}

// A database name made of the clinic's own name, a purpose and a random tail; the tail is hex.
QString sideDatabaseName(const QString& database, const char* purpose) {
    return QStringLiteral("%1_%2_%3")
        .arg(database, QLatin1String(purpose))
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

ServerAddress withDatabase(ServerAddress address, const QString& database) {
    address.database = database;
    return address;
}

bool runQuoted(PgConnection& connection, const char* pattern, const QStringList& names) {
    // Identifiers go through the server's own quote_ident.
    QString sql = QString::fromLatin1(pattern);
    for (const QString& name : names) {
        const PgResult quoted = connection.exec("SELECT quote_ident($1)", PgParams().add(name));
        if (!quoted.ok()) return false;
        sql = sql.arg(quoted.text(0, 0));
    }
    return connection.run(sql.toUtf8().constData());
}

bool countsMatch(PgConnection& restored, const std::map<QString, qint64>& expected, QString& error) {
    for (const TableSchema& table : programTables()) {
        const auto wanted = expected.find(table.name);
        const qint64 rows = wanted == expected.end() ? 0 : wanted->second;
        const PgResult counted =
            restored.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table.name).toUtf8().constData());
        if (!counted.ok()) {
            error = restored.lastError();
            return false;
        }
        if (counted.number(0, 0) != rows) {
            error = QStringLiteral("%1: %2 rows in the archive, %3 restored").arg(table.name).arg(rows).arg(counted.number(0, 0));
            return false;
        }
    }
    return true;
}

// Ends every other connection to the database and waits, as long as the server itself waits
// before renaming a database, until they are gone, so that none of them takes a number after the
// sequences were read. Ended again each round: one may have been on its way in.
bool endOtherConnections(PgConnection& maintenance, const PgParams& databaseAndKeptProcess, QString& error) {
    const QDeadlineTimer deadline(5000);
    for (;;) {
        const PgResult left = maintenance.exec(
            "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = $1 AND pid <> $2",
            databaseAndKeptProcess);
        if (!left.ok()) return false;
        if (left.number(0, 0) == 0) return true;
        if (deadline.hasExpired()) {
            error = QStringLiteral("%1 server processes still use the database to be replaced").arg(left.number(0, 0));
            return false;
        }
        QThread::msleep(50);
    }
}

// The restored records go on numbering above every number given out before, in the old records
// or in the archive's, both the change numbers and the rows' ids: the workstations still hold
// numbers of the old records, their catch-ups must not miss a change made after the restore, and
// an edit window opened before it must not reach another record that took its old id.
bool continueSequences(PgConnection& oldRecords, const ServerAddress& restored, QString& error) {
    const PgResult oldLast = oldRecords.exec(
        "SELECT sequencename, last_value FROM pg_sequences WHERE schemaname = 'public' AND last_value IS NOT NULL");
    if (!oldLast.ok()) {
        error = oldRecords.lastError();
        return false;
    }
    PgConnection restoredRecords;
    bool ok = restoredRecords.open(restored);
    for (int row = 0; ok && row < oldLast.rows(); ++row) {
        ok = restoredRecords.run(
            "SELECT setval(format('public.%I', $1::text)::regclass, GREATEST($2::bigint, COALESCE((SELECT last_value "
            "FROM pg_sequences WHERE schemaname = 'public' AND sequencename = $1), 0))) "
            "WHERE to_regclass(format('public.%I', $1::text)) IS NOT NULL",
            PgParams().add(oldLast.text(row, 0)).add(oldLast.number(row, 1)));
    }
    if (!ok) error = restoredRecords.lastError();
    return ok;
}

constexpr std::int64_t restoreLockKey = 0x71617273;  // "qars"

// Held by a restore on its maintenance connection for as long as it runs, so that no other restore,
// and no repair of an interrupted one, meets it half way. The server lets go when the session ends,
// also when the program was killed.
bool holdRestoreLock(PgConnection& maintenance, const QString& database) {
    // One lock for each clinic database: a server may hold others, restored at the same time.
    const PgResult locked = maintenance.exec("SELECT pg_try_advisory_lock($1::integer, hashtext($2))",
                                             PgParams().add(restoreLockKey).add(database));
    return locked.ok() && locked.text(0, 0) == QLatin1String("t");
}

}  // namespace

QString serverArchiveFilePath(const QString& backupDir, const QString& dateTimeText) {
    return backupDir + QStringLiteral("/qarn病例管理数据") + dateTimeText + QStringLiteral(".dump");
}

ServerBackupResult dumpServerDatabase(const ServerAddress& address, const QString& archiveFile) {
    const QString partial = archiveFile + QStringLiteral(".part");
    QFile::remove(partial);
    const ServerBackupResult dumped =
        runTool(address, tool("pg_dump"), {QStringLiteral("-Fc"), QStringLiteral("--no-owner"), QStringLiteral("-f"), partial});
    if (!dumped.ok) {
        QFile::remove(partial);
        return dumped;
    }
    // As the local backups: the archive is on the disk before it has its name, and its name is on
    // the disk before the backup is called made, so that a power cut never leaves a named archive
    // that is not whole.
    QFile written(partial);
    const bool synced = written.open(QIODevice::ReadWrite) && durable::syncFile(written.handle());
    written.close();
    if (!synced || !durable::replaceByRename(partial, archiveFile)) {
        const QString reason = qt_error_string(errno);
        QFile::remove(partial);
        return failure(QStringLiteral("the archive %1 cannot be made durable: %2").arg(archiveFile, reason));
    }
    return {true, {}};
}

std::map<QString, qint64> archiveRowCounts(const QString& archiveFile, QString& error) {
    std::map<QString, qint64> counts;
    QByteArray data;
    const ServerBackupResult listed =
        runTool({}, tool("pg_restore"), {QStringLiteral("--data-only"), QStringLiteral("-f"), QStringLiteral("-"), archiveFile}, &data);
    if (!listed.ok) {
        error = listed.error;
        return counts;
    }
    // COPY's text form escapes every line break inside a value, so each row is one line.
    static const QRegularExpression copyStart(QStringLiteral("^COPY (?:public\\.)?\"?([a-z_0-9]+)\"? "));
    QString table;
    for (const QByteArray& line : data.split('\n')) {
        if (table.isEmpty()) {
            const QRegularExpressionMatch match = copyStart.match(QString::fromUtf8(line));
            if (match.hasMatch()) {
                table = match.captured(1);
                counts[table];
            }
        } else if (line == "\\.") {
            table.clear();
        } else {
            ++counts[table];
        }
    }
    return counts;
}

bool repairInterruptedServerRestore(const ServerAddress& address) {
    PgConnection maintenance;
    if (!maintenance.open(withDatabase(address, QStringLiteral("postgres"))) || !holdRestoreLock(maintenance, address.database))
        return false;
    const PgResult found = maintenance.exec(
        "SELECT datname, datallowconn FROM pg_database WHERE datname = $1 "
        "OR starts_with(datname::text, $1 || '_replaced_') OR starts_with(datname::text, $1 || '_restore_')",
        PgParams().add(address.database));
    if (!found.ok()) return false;
    std::optional<bool> clinicOpen;
    QStringList replaced;
    QStringList leftovers;
    for (int row = 0; row < found.rows(); ++row) {
        const QString name = found.text(row, 0);
        if (name == address.database) {
            clinicOpen = found.text(row, 1) == QLatin1String("t");
        } else if (name.startsWith(address.database + QStringLiteral("_replaced_"))) {
            replaced << name;
        } else {
            leftovers << name;
        }
    }
    bool repaired = false;
    if (!clinicOpen && replaced.size() == 1) {
        // The clinic's records had stepped aside, and the restored ones never took their place.
        if (!runQuoted(maintenance, "ALTER DATABASE %1 RENAME TO %2", {replaced.takeFirst(), address.database}))
            return false;
        qWarning().noquote() << "an interrupted restore had left the clinic's database aside; it is back";
        clinicOpen = false;
        repaired = true;
    }
    if (clinicOpen && !*clinicOpen) {
        if (!runQuoted(maintenance, "ALTER DATABASE %1 WITH ALLOW_CONNECTIONS true", {address.database})) return false;
        qWarning().noquote() << "an interrupted restore had closed the clinic's database; it takes connections again";
        repaired = true;
    }
    // What is left beside a working database: the load of an unfinished restore, or the old records
    // of a finished one that ended before dropping them.
    if (clinicOpen) {
        for (const QString& name : leftovers + replaced) {
            qWarning().noquote() << QStringLiteral("dropping %1, left by an interrupted restore").arg(name);
            runQuoted(maintenance, "DROP DATABASE IF EXISTS %1 WITH (FORCE)", {name});
        }
    }
    return repaired;
}

ServerBackupResult restoreServerDatabase(const ServerAddress& address, const QString& archiveFile) {
    if (!QFile::exists(archiveFile)) return failure(QStringLiteral("no archive %1").arg(archiveFile));
    QString error;
    const std::map<QString, qint64> expected = archiveRowCounts(archiveFile, error);
    if (!error.isEmpty()) return failure(error);
    if (!expected.count(QStringLiteral("patient_info"))) return failure(QStringLiteral("%1 holds no clinic records").arg(archiveFile));

    PgConnection maintenance;
    if (!maintenance.open(withDatabase(address, QStringLiteral("postgres")))) return failure(maintenance.lastError());
    if (!holdRestoreLock(maintenance, address.database)) return failure(QStringLiteral("another workstation is restoring a backup"));
    const QString fresh = sideDatabaseName(address.database, "restore");
    if (!runQuoted(maintenance, "CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'", {fresh}))
        return failure(maintenance.lastError());
    const auto dropFresh = [&] { runQuoted(maintenance, "DROP DATABASE IF EXISTS %1 WITH (FORCE)", {fresh}); };

    const ServerBackupResult loaded =
        runTool(withDatabase(address, fresh), tool("pg_restore"),
                {QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction"),
                 QStringLiteral("-d"), fresh, archiveFile});
    if (!loaded.ok) {
        dropFresh();
        return loaded;
    }
    {
        PgConnection restored;
        if (!restored.open(withDatabase(address, fresh)) || !countsMatch(restored, expected, error)) {
            if (error.isEmpty()) error = restored.lastError();
            dropFresh();
            return failure(error);
        }
    }

    // The swap: the clinic's database steps aside under another name, the restored one takes its
    // name, and only then is the old one dropped. The clinic's database first stops taking
    // connections, so that a workstation reconnecting at that moment cannot hold it open; one
    // connection kept from before reads where its sequences stand once nothing writes any more.
    PgConnection oldRecords;
    const PgResult kept = oldRecords.open(address) ? oldRecords.exec("SELECT pg_backend_pid()") : PgResult();
    if (!kept.ok()) {
        const QString text = oldRecords.lastError();
        dropFresh();
        return failure(text);
    }
    const QString old = sideDatabaseName(address.database, "replaced");
    const auto allowConnections = [&] {
        runQuoted(maintenance, "ALTER DATABASE %1 WITH ALLOW_CONNECTIONS true", {address.database});
    };
    const PgParams others = PgParams().add(address.database).add(kept.number(0, 0));
    bool swapped = runQuoted(maintenance, "ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false", {address.database}) &&
                   endOtherConnections(maintenance, others, error);
    if (swapped && !continueSequences(oldRecords, withDatabase(address, fresh), error)) swapped = false;
    oldRecords.close();
    if (swapped) swapped = runQuoted(maintenance, "ALTER DATABASE %1 RENAME TO %2", {address.database, old});
    if (!swapped) {
        const QString text = error.isEmpty() ? maintenance.lastError() : error;
        allowConnections();
        dropFresh();
        return failure(text);
    }
    if (!runQuoted(maintenance, "ALTER DATABASE %1 RENAME TO %2", {fresh, address.database})) {
        const QString text = maintenance.lastError();
        runQuoted(maintenance, "ALTER DATABASE %1 RENAME TO %2", {old, address.database});
        allowConnections();
        dropFresh();
        return failure(text);
    }
    runQuoted(maintenance, "DROP DATABASE IF EXISTS %1 WITH (FORCE)", {old});
    return {true, {}};
}

}  // namespace qarn
