#pragma once

#include <QObject>
#include <QTimer>

namespace qarn {

struct ClinicRecords;

// Builds the fuzzy searches' index in short slices while the program is idle, so that no search
// waits for it; between slices the event loop keeps the windows responsive.
class SearchIndexIdleBuild : public QObject {
    Q_OBJECT

public:
    SearchIndexIdleBuild(ClinicRecords& records, QObject* parent);

    // Wanted while a fuzzy search is chosen; when no longer wanted the index's memory is freed.
    void setWanted(bool wanted);
    // Goes on building if the index has to start again (after changes from outside, say).
    void resume();
    // While held (the program is still starting), no slice runs even when the index is wanted;
    // released, the slices begin.
    void hold(bool held);

private:
    void step();

    ClinicRecords& records_;
    QTimer timer_;
    bool wanted_ = false;
    bool held_ = false;
};

}  // namespace qarn
