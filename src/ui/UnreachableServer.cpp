/*
 * Shows the message for an unreachable server only; any other failure returns false before
 * anything is shown.
 */
#include "ui/UnreachableServer.h"

#include "records/StoreFailureText.h"
#include "ui/Messages.h"

namespace qarn {

bool toldServerUnreachable(StoreFailure kind) {
    if (kind != StoreFailure::Unreachable) return false;
    showError(storeFailureText(kind), QStringLiteral("提示"));
    return true;
}

}  // namespace qarn
