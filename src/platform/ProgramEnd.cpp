/*
 * Ends the process after running the clean-up at most once, unless a test handler takes the call
 * instead.
 */
#include "platform/ProgramEnd.h"

#include <cstdio>
#include <cstdlib>

namespace qarn {
namespace {
std::function<void()>& cleanupFunction() {
    static std::function<void()> cleanup;
    return cleanup;
}
std::function<void(int)>& testHandler() {
    static std::function<void(int)> handler;
    return handler;
}
}  // namespace

void endProgram(int exitCode) {
    if (testHandler()) {
        testHandler()(exitCode);
        return;
    }
    if (cleanupFunction()) {
        // Emptied before it runs, so a clean-up that itself calls endProgram does not start again.
        auto cleanup = std::move(cleanupFunction());
        cleanupFunction() = nullptr;
        cleanup();
    }
    // _Exit skips static destructors and need not flush stdio buffers.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

void setProgramEndCleanup(std::function<void()> cleanup) { cleanupFunction() = std::move(cleanup); }

void setProgramEndForTesting(std::function<void(int)> handler) { testHandler() = std::move(handler); }

}  // namespace qarn
