/*
 * Answers with the installed clock while one is set, otherwise with the system's local time; both
 * functions share one function-local static.
 */
#include "platform/Clock.h"

namespace qarn {
namespace {
std::function<QDateTime()>& clockFunction() {
    static std::function<QDateTime()> clock;
    return clock;
}
}  // namespace

QDateTime currentDateTime() {
    if (clockFunction()) return clockFunction()();
    return QDateTime::currentDateTime();
}

void setClockForTesting(std::function<QDateTime()> clock) { clockFunction() = std::move(clock); }

}  // namespace qarn
