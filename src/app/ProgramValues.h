#pragma once

#include "records/ClinicRecords.h"
#include "update/UpdateInfo.h"

#include <QString>

namespace qarn {

// The values the whole program shares, created before MainWindow and kept until the end: the
// clinic's records, which the application hands to every window it opens, and the application's
// own state.
struct ProgramValues : ClinicRecords {
    using ClinicRecords::ClinicRecords;

    int programVersion = qarn::programVersion;
    int hotKeyId = 0;
    // The server password typed this run; never written anywhere.
    QString serverPassword;
};

// The one set of program-wide values; only the application reaches it.
ProgramValues& program();

// Makes fresh values for a run directory (start-up once; tests before each test).
void resetProgramValues(const QString& runDirectory);

}  // namespace qarn
