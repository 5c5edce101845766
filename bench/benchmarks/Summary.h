#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace qarn::bench {

// Benchmarks come in pairs named "program/<measure>" and "reference/<measure>": the program's
// own code path and the same result straight from SQLite.
inline std::string programName(const std::string& measure) {
    return "program/" + measure;
}
inline std::string referenceName(const std::string& measure) {
    return "reference/" + measure;
}

// A goal for a measure: milliseconds per run (0: none) and the largest ratio to its reference (0: none).
struct Target {
    std::string measure;
    double milliseconds = 0;
    double ratio = 0;
};

// Prints the usual console output and keeps each run's time, then a table of every measure with
// its reference, ratio and target.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Extra lines for values that are not times (memory), shown under the table.
    void addNote(const std::string& note) { notes_.push_back(note); }
    void printSummary(const std::vector<Target>& targets, const std::vector<std::string>& order) const;

private:
    std::map<std::string, double> milliseconds_;
    std::map<std::string, std::map<std::string, double>> counters_;
    std::vector<std::string> notes_;

public:
    // The time of a run in milliseconds, or -1 when it did not run.
    double milliseconds(const std::string& name) const {
        const auto run = milliseconds_.find(name);
        return run == milliseconds_.end() ? -1 : run->second;
    }
    // A counter of a run ("rss_MB" of the start-up), or -1 when the run did not report it.
    double counter(const std::string& name, const std::string& counter) const;
};

}  // namespace qarn::bench
