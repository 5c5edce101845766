#pragma once

#include "server/PgConnection.h"

#include <QString>
#include <map>

namespace qarn {

// <backupDir>/qarn病例管理数据<dateTimeText>.dump: the server's archives sit beside the local
// ZIP backups under the same name, in pg_dump's custom format.
QString serverArchiveFilePath(const QString& backupDir, const QString& dateTimeText);

struct ServerBackupResult {
    bool ok = false;
    QString error;  // the tool's own text, for the log
};

// Writes a pg_dump -Fc archive of the server's database to `archiveFile`; the file appears only
// when the dump is complete.
ServerBackupResult dumpServerDatabase(const ServerAddress& address, const QString& archiveFile);

// Rows per table in the archive's data, read with pg_restore.
std::map<QString, qint64> archiveRowCounts(const QString& archiveFile, QString& error);

// Loads the archive into a fresh database beside the clinic's, checks that every table holds the
// archive's number of rows, then puts it in the clinic's database's place. All or nothing: on any
// failure the clinic's database is left as it was. Its change numbers and row ids go on above the
// old database's. The programs connected to the database are disconnected for the swap; they
// reconnect by themselves, find another database (storeGeneration) and read everything again.
ServerBackupResult restoreServerDatabase(const ServerAddress& address, const QString& archiveFile);

// Puts right what a restore that was killed during its swap left: the clinic's database closed to
// connections or set aside under another name, and the databases beside it. Nothing while another
// restore runs. True when the clinic's database was put back in use.
bool repairInterruptedServerRestore(const ServerAddress& address);

}  // namespace qarn
