#pragma once

#include "datastore/Database.h"

namespace qarn::test {

// Lets the connection run triggers, which the program's connection never does: for tests whose
// trigger makes a write fail.
bool allowTriggers(Database& database);

}  // namespace qarn::test
