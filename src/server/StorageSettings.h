#pragma once

#include "server/PgConnection.h"

#include <QString>
#include <QStringList>

namespace qarn {

class Settings;

// Where the clinic's records are kept: the database file beside the program, or the clinic's
// server shared by its workstations.
enum class StorageLocation { Local, Server };

inline const QString localStorageText = QStringLiteral("本机");
inline const QString serverStorageText = QStringLiteral("服务器");

struct StorageSettings {
    StorageLocation location = StorageLocation::Local;
    ServerAddress server;  // without the password
    friend bool operator==(const StorageSettings&, const StorageSettings&) = default;
};

// libpq's sslmode values, the choices of 加密.
const QStringList& encryptionModes();

// [数据库] 存储位置 and the section [服务器]. A missing or unknown location is 本机; missing or
// unusable server values are their defaults (port 5432, database and user qarn, encryption prefer).
StorageSettings readStorageSettings(const Settings& settings);
// Writes them in one replacement of the file; the password is never written.
bool writeStorageSettings(Settings& settings, const StorageSettings& storage);

}  // namespace qarn
