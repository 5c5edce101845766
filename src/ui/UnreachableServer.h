#pragma once

#include "records/StoreResult.h"

namespace qarn {

// After a read failed: when it found the clinic server unreachable, tells the user that nothing
// fresh was read and that the program reconnects by itself, and answers true; the caller then keeps
// what it showed and goes on. False for any other failure, which the caller handles as before.
bool toldServerUnreachable(StoreFailure kind);

}  // namespace qarn
