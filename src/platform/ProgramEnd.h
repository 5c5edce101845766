#pragma once

#include <functional>

namespace qarn {

// Ends the program at once with the given exit code, after the registered clean-up
// (cursor released, database closed). In production this never returns; under a test
// handler it returns, so every caller returns right after calling it.
void endProgram(int exitCode);

// Clean-up run by endProgram before the process ends (start-up registers it).
void setProgramEndCleanup(std::function<void()> cleanup);

// Tests install a handler that records the end instead of ending the process.
void setProgramEndForTesting(std::function<void(int exitCode)> handler);

}  // namespace qarn
