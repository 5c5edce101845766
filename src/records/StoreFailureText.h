#pragma once

#include "records/StoreResult.h"

#include <QString>

namespace qarn {

// What the user must be told when a save or deletion failed because another workstation got
// there first or the connection to the server broke; empty for an ordinary failure, for which
// each window keeps its own message.
QString storeFailureText(StoreFailure kind, bool deleting = false);

// What the user is told once the server could be asked how an operation of unknown outcome ended.
QString settledSaveText(bool stored);

}  // namespace qarn
