#include "server/ReadFailure.h"

#include <libpq-fe.h>

namespace qarn {

StoreFailure readFailureKind(PgConnection& connection) {
    if (!connection.isOpen()) return StoreFailure::Unreachable;
    // A connection whose server was stopped at once can still read as open after the failed
    // statement: an empty statement asks the server again. Without its answer the connection is
    // closed, so that the next statement opens a new one.
    PGresult* probe = PQexec(connection.handle(), "");
    const bool answered =
        PQresultStatus(probe) == PGRES_EMPTY_QUERY || PQresultErrorField(probe, PG_DIAG_SQLSTATE) != nullptr;
    PQclear(probe);
    if (answered && connection.isOpen()) return StoreFailure::Failed;
    connection.close();
    return StoreFailure::Unreachable;
}

}  // namespace qarn
