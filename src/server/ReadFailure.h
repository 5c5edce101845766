#pragma once

#include "records/StoreResult.h"
#include "server/PgConnection.h"

namespace qarn {

// A read that failed: Unreachable when the connection to the server is gone, so that the windows
// tell the user and go on rather than treat it as broken data.
inline StoreFailure readFailureKind(const PgConnection& connection) {
    return connection.isOpen() ? StoreFailure::Failed : StoreFailure::Unreachable;
}

template <typename T>
StoreResult<T> readFailure(const PgConnection& connection) {
    return StoreResult<T>::failed(connection.lastError(), readFailureKind(connection));
}

}  // namespace qarn
