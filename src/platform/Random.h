#pragma once

#include <functional>

namespace qarn {

// Seeds the generator from the clock (start-up does this once).
void seedRandomFromClock();

// A uniformly chosen integer in [low, high], both included.
int randomInRange(int low, int high);

// Tests install a deterministic source; an empty function restores the real generator.
void setRandomForTesting(std::function<int(int low, int high)> source);

}  // namespace qarn
