#include "patients/SearchIndexIdleBuild.h"

#include "records/ClinicRecords.h"
#include "records/PatientQueries.h"

namespace qarn {
namespace {
// A slice short enough not to delay a key press, and a pause that lets the event loop wait.
constexpr int sliceMilliseconds = 15;
constexpr int pauseMilliseconds = 10;
}  // namespace

SearchIndexIdleBuild::SearchIndexIdleBuild(ClinicRecords& records, QObject* parent)
    : QObject(parent), records_(records) {
    timer_.setInterval(pauseMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &SearchIndexIdleBuild::step);
}

void SearchIndexIdleBuild::setWanted(bool wanted) {
    if (wanted == wanted_) return;
    wanted_ = wanted;
    if (wanted_) {
        if (!held_) timer_.start();
    } else {
        timer_.stop();
        records_.store().releaseFuzzySearch();
    }
}

void SearchIndexIdleBuild::resume() {
    if (wanted_ && !held_ && !timer_.isActive()) timer_.start();
}

void SearchIndexIdleBuild::hold(bool held) {
    held_ = held;
    if (held_) {
        timer_.stop();
    } else {
        resume();
    }
}

void SearchIndexIdleBuild::step() {
    if (!wanted_ || records_.store().prepareFuzzySearchStep(sliceMilliseconds)) timer_.stop();
}

}  // namespace qarn
