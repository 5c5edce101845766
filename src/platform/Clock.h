#pragma once

#include <QDateTime>
#include <functional>

namespace qarn {

// Every "now" and "today" of the program comes from here, so tests can fix the time.
QDateTime currentDateTime();

// Tests install a fixed or moving clock; an empty function restores the system clock.
void setClockForTesting(std::function<QDateTime()> clock);

}  // namespace qarn
