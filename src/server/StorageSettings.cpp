/*
 * Maps the text entries of the settings file to a StorageSettings value and back. Reading starts
 * from the struct's defaults and replaces port, database, user and encryption only when the stored
 * text is usable, so one damaged entry does not spoil the others. Writing hands all six entries to
 * a single writeAll call.
 */
#include "server/StorageSettings.h"

#include "datastore/Settings.h"
#include "datastore/SettingsKeys.h"

namespace qarn {

namespace sk = settingkeys;

const QStringList& encryptionModes() {
    static const QStringList modes{QStringLiteral("disable"), QStringLiteral("allow"),     QStringLiteral("prefer"),
                                   QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

StorageSettings readStorageSettings(const Settings& settings) {
    StorageSettings storage;
    if (settings.read(sk::databaseSection, sk::storageLocation).trimmed() == serverStorageText)
        storage.location = StorageLocation::Server;
    ServerAddress& server = storage.server;
    // Taken even when empty, unlike the fields below: an empty host means that no server has been
    // entered.
    server.host = settings.read(sk::serverSection, sk::serverAddress).trimmed();
    bool numeric = false;
    const int port = settings.read(sk::serverSection, sk::serverPort).trimmed().toInt(&numeric);
    // Text such as "abc" or an empty entry leaves numeric false, and "70000" parses but fails the
    // range test; either way the default port stays.
    if (numeric && port > 0 && port < 65536) server.port = port;
    const QString database = settings.read(sk::serverSection, sk::serverDatabase).trimmed();
    if (!database.isEmpty()) server.database = database;
    const QString user = settings.read(sk::serverSection, sk::serverUser).trimmed();
    if (!user.isEmpty()) server.user = user;
    const QString mode = settings.read(sk::serverSection, sk::serverEncryption).trimmed();
    // The match is exact and case-sensitive, so "Require" is not accepted and the default mode
    // stays.
    if (encryptionModes().contains(mode)) server.sslMode = mode;
    return storage;
}

bool writeStorageSettings(Settings& settings, const StorageSettings& storage) {
    const ServerAddress& server = storage.server;
    return settings.writeAll({
        {sk::databaseSection, sk::storageLocation,
         storage.location == StorageLocation::Server ? serverStorageText : localStorageText},
        {sk::serverSection, sk::serverAddress, server.host},
        {sk::serverSection, sk::serverPort, QString::number(server.port)},
        {sk::serverSection, sk::serverDatabase, server.database},
        {sk::serverSection, sk::serverUser, server.user},
        {sk::serverSection, sk::serverEncryption, server.sslMode},
    });
}

}  // namespace qarn
