#pragma once

#include "records/StoreResult.h"
#include "server/PgConnection.h"

namespace qarn {

// Why a read failed: Unreachable when the connection to the server is gone, so that the windows
// tell the user and go on rather than treat it as broken data.
StoreFailure readFailureKind(PgConnection& connection);

template <typename T>
StoreResult<T> readFailure(PgConnection& connection) {
    return StoreResult<T>::failed(connection.lastError(), readFailureKind(connection));
}

}  // namespace qarn
