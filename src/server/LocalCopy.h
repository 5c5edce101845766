#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace qarn {

class Database;
class PgConnection;

// How copying this PC's records to the server ended.
enum class LocalCopyOutcome {
    Copied,
    ServerNotEmpty,  // the server already holds records; nothing was copied
    Failed           // nothing was copied; `error` says why
};

struct LocalCopyResult {
    LocalCopyOutcome outcome = LocalCopyOutcome::Failed;
    std::int64_t patients = 0;
    std::int64_t cases = 0;
    QString error;
};

// Told after each table: how many of the thirteen tables are copied.
using LocalCopyProgress = std::function<void(int tablesDone, int tables)>;

// Copies every row of the thirteen tables of the local database to an empty server database, in
// record order, in one transaction: the server ends with all of them, with equal row counts per
// table, or with none.
LocalCopyResult copyLocalRecordsToServer(Database& local, PgConnection& server,
                                         const LocalCopyProgress& progress = {});
// The same from the database file at that path, read on a connection of its own.
LocalCopyResult copyLocalFileToServer(const QString& localFile, PgConnection& server);

}  // namespace qarn
