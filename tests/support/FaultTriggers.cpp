#include "support/FaultTriggers.h"

#include <sqlite3.h>

namespace qarn::test {

bool allowTriggers(Database& database) {
    return sqlite3_db_config(database.handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr) == SQLITE_OK;
}

}  // namespace qarn::test
