#pragma once

#include "server/PgConnection.h"

#include <QString>
#include <memory>

namespace qarn::test {

// A database of its own on the tests' private PostgreSQL cluster (the pg_cluster fixture of
// CTest), dropped again at the end. Test programs that use it fail, rather than skip, when the
// cluster is missing.
class ServerDatabase {
public:
    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    bool ready() const { return !name_.isEmpty(); }
    // Why it is not ready.
    QString error() const { return error_; }
    // The libpq connection string of the database.
    QString connectionString() const;
    // Where the cluster is, as the settings would name it.
    ServerAddress address() const;
    // A new connection to the database.
    std::unique_ptr<PgConnection> connect() const;
    // While cut off, every connection to the database is closed and new ones are refused, as when
    // the server is stopped; false with the reason in error() when the cluster would not do it.
    bool setCutOff(bool cutOff);

private:
    QString clusterConnectionString_;
    QString name_;
    QString error_;
};

}  // namespace qarn::test
