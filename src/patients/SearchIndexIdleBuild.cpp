#include "patients/SearchIndexIdleBuild.h"

#include "patients/PatientQueries.h"

namespace qarn {
namespace {
// A slice short enough not to delay a key press, and a pause that lets the event loop wait.
constexpr int sliceMilliseconds = 15;
constexpr int pauseMilliseconds = 10;
}  // namespace

SearchIndexIdleBuild::SearchIndexIdleBuild(QObject* parent) : QObject(parent) {
    timer_.setInterval(pauseMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &SearchIndexIdleBuild::step);
}

void SearchIndexIdleBuild::setWanted(bool wanted) {
    if (wanted == wanted_) return;
    wanted_ = wanted;
    if (wanted_) {
        timer_.start();
    } else {
        timer_.stop();
        forgetPatientSearchIndex();
    }
}

void SearchIndexIdleBuild::resume() {
    if (wanted_ && !timer_.isActive()) timer_.start();
}

void SearchIndexIdleBuild::step() {
    if (!wanted_ || buildPatientSearchIndexStep(sliceMilliseconds)) timer_.stop();
}

}  // namespace qarn
