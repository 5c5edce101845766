/*
 * Draws integers from one shared engine, seeded by the system on first use and reseeded from the
 * clock on request, unless a test source answers.
 */
#include "platform/Random.h"

#include <QDateTime>
#include <random>

namespace qarn {
namespace {
std::mt19937& generator() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}
std::function<int(int, int)>& testSource() {
    static std::function<int(int, int)> source;
    return source;
}
}  // namespace

void seedRandomFromClock() { generator().seed(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch())); }

int randomInRange(int low, int high) {
    if (testSource()) return testSource()(low, high);
    // The distribution requires low <= high; equal bounds return that value.
    std::uniform_int_distribution<int> distribution(low, high);
    return distribution(generator());
}

void setRandomForTesting(std::function<int(int, int)> source) { testSource() = std::move(source); }

}  // namespace qarn
