/*
 * Hands a store's backup and restore to the PostgreSQL client tools, which connect on their own:
 * write and restore both take the address from the store's connection first, then pass the outcome
 * back as a bool and an error text.
 */
#include "server/PgStoreArchives.h"

#include "server/PgConnection.h"
#include "server/ServerBackup.h"

namespace qarn {

namespace {

// The tools reach the server by the address the store connected with.
bool addressOf(const PgConnection& connection, ServerAddress& address, QString& error) {
    const std::optional<ServerAddress> known = connection.address();
    if (!known) {
        error = QStringLiteral("the server's address is not known");
        return false;
    }
    address = *known;
    return true;
}

}  // namespace

QString PgStoreArchives::fileSuffix() const {
    return QStringLiteral(".dump");
}

bool PgStoreArchives::write(const QString& file, QString& error) {
    ServerAddress address;
    // Without an address no tool is started, and error already holds the reason.
    if (!addressOf(connection_, address, error)) return false;
    const ServerBackupResult result = dumpServerDatabase(address, file);
    // A success empties whatever text the caller's error held before.
    error = result.error;
    return result.ok;
}

bool PgStoreArchives::restore(const QString& file, QString& error) {
    ServerAddress address;
    if (!addressOf(connection_, address, error)) return false;
    const ServerBackupResult result = restoreServerDatabase(address, file);
    error = result.error;
    return result.ok;
}

}  // namespace qarn
