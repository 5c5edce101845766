#pragma once

#include <QString>

namespace qarn {

// The logged-on account's name; empty when it cannot be read.
QString accountName();
// The account's desktop folder, or its home folder when there is none.
QString desktopOrHomeFolder();

}  // namespace qarn
