#include "server/ReadFailure.h"

#include "server/Libpq.h"

namespace qarn {

StoreFailure readFailureKind(PgConnection& connection) {
    const Libpq* pq = libpq();
    if (!connection.isOpen() || !pq) return StoreFailure::Unreachable;
    // A connection whose server was stopped at once can still read as open after the failed
    // statement: an empty statement asks the server again. Without its answer the connection is
    // closed, so that the next statement opens a new one.
    PGresult* probe = pq->PQexec(connection.handle(), "");
    const bool answered =
        pq->PQresultStatus(probe) == PGRES_EMPTY_QUERY || pq->PQresultErrorField(probe, PG_DIAG_SQLSTATE) != nullptr;
    pq->PQclear(probe);
    if (answered && connection.isOpen()) return StoreFailure::Failed;
    connection.close();
    return StoreFailure::Unreachable;
}

}  // namespace qarn
