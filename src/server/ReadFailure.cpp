/*
 * Sorts a failed read by whether the connection still answers.
 */
#include "server/ReadFailure.h"

namespace qarn {

StoreFailure readFailureKind(PgConnection& connection) {
    return connection.stillAnswers() ? StoreFailure::Failed : StoreFailure::Unreachable;
}

}  // namespace qarn
