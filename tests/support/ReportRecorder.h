#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The recording stand-in of the report library: TestProgram puts it into every run directory under
// the real library's name, so the program loads it the way it loads the real one.
namespace qarn::test {

enum class RecorderKind {
    Complete,                 // both exports
    WithoutTreatmentReport,   // PrintReport only
};

// Copies the recorder into the run directory as the report library (replacing what is there).
bool installReportRecorder(const QString& runDirectory, RecorderKind kind = RecorderKind::Complete);

struct RecordedCall {
    QString exportName;
    QStringList texts;  // as handed over, read as UTF-8
};

// Every call the run directory's library received so far, in order; none before the first print.
QList<RecordedCall> recordedReportCalls(const QString& runDirectory);

}  // namespace qarn::test
