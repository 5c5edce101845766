#pragma once

#include "Reference.h"
#include "Summary.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qarn {
class MainWindow;
}

namespace qarn::bench {

// Everything the benchmarks share: the generated run directory opened as the program opens it,
// MainWindow with its patient list, a reference connection and sample keys spread over the table.
struct BenchContext {
    QString dataRunDirectory;  // holds sqlite/qarn_Case_data.db
    QString programDirectory;  // the build's run directory with the program
    QString databaseFile;
    // Start-ups of the program and of the empty window each, in turn; and Qt's platform for them.
    int startupRuns = 15;
    std::string startupPlatform = "offscreen";

    std::int64_t patients = 0;
    std::int64_t cases = 0;
    sqlite3* reference = nullptr;
    MainWindow* mainWindow = nullptr;

    // Keys of patients spread evenly over the table, cycled through by the lookups.
    std::vector<std::string> sampleRecordIds;
    std::vector<std::string> samplePhones;
    std::vector<int> sampleRecordNumbers;

    // Milliseconds the program's own opening of the database took (with its integrity check).
    double openMilliseconds = 0;

    // Messages the program tried to show; a benchmark that caused one reports an error.
    QStringList messages;
};

BenchContext& context();

// Opens the database the program's way, creates MainWindow and picks the samples. Returns the
// empty text on success.
QString prepareContext(BenchContext& bench);

// Fails the running benchmark when the program showed a message during it.
bool messagesShown(benchmark::State& state);

void registerDatastoreBenchmarks(std::vector<Target>& targets, std::vector<std::string>& order);
void registerPatientListBenchmarks(std::vector<Target>& targets, std::vector<std::string>& order);
void registerCaseViewBenchmarks(std::vector<Target>& targets, std::vector<std::string>& order);
void registerCaseQueryBenchmarks(std::vector<Target>& targets, std::vector<std::string>& order);
void registerStartupBenchmarks(std::vector<Target>& targets, std::vector<std::string>& order);

}  // namespace qarn::bench
