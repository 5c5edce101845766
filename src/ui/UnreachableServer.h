#pragma once

#include "records/StoreResult.h"

#include <QDebug>
#include <optional>
#include <utility>

namespace qarn {

// After a read failed: when it found the clinic server unreachable, tells the user that nothing
// fresh was read and that the program reconnects by itself, and answers true; the caller then keeps
// what it showed and goes on. False for any other failure, which the caller handles as before.
bool toldServerUnreachable(StoreFailure kind);

// What a window shows after reading: the value read. After a failure the detail goes to the log;
// when the server was unreachable the user is told and nothing comes back, so that the window keeps
// what it showed; any other failure gives `shownOnFailure`.
template <typename T>
std::optional<T> valueToShow(StoreResult<T> read, T shownOnFailure) {
    if (read) return std::move(*read);
    qWarning().noquote() << read.error();
    if (toldServerUnreachable(read.failureKind())) return std::nullopt;
    return shownOnFailure;
}

}  // namespace qarn
