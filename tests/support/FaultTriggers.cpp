/*
 * Turns on the connection's Triggers flag and returns what setFlag reports.
 */
#include "support/FaultTriggers.h"

#include <sqlite3.h>

namespace qarn::test {

bool allowTriggers(Database& database) {
    return database.connection().setFlag(ConnectionFlag::Triggers, true);
}

}  // namespace qarn::test
