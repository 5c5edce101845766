#pragma once

#include <QString>
#include <functional>

namespace qarn {

// Claims the program's single-instance lock for the life of the process. False when another copy
// holds it. The lock is a file lock, so the system drops it when the process ends, even by a crash.
bool claimSingleInstance(const QString& name);

// Tests decide whether another copy seems to run; an empty function restores the real lock.
void setSingleInstanceForTesting(std::function<bool(const QString& name)> handler);

}  // namespace qarn
