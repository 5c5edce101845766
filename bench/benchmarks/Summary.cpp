/*
 * Collects benchmark results as the library reports them, then prints a table that compares each
 * measure's program time with its reference time. ReportRuns fills two maps keyed by the
 * benchmark's function name, one with times in milliseconds and one with counters; counter and
 * printSummary only read them, so they have something to show only after the benchmarks have run.
 * Each verdict is judged on the stored milliseconds, not on the rounded text in the row.
 */
#include "Summary.h"

#include <cstdio>

namespace qarn::bench {
namespace {

// Brings every run to one unit, so that runs registered with different units can be compared:
// 2,500,000 ns becomes 2.5 ms.
double toMilliseconds(double value, benchmark::TimeUnit unit) {
    switch (unit) {
        case benchmark::kNanosecond:
            return value / 1e6;
        case benchmark::kMicrosecond:
            return value / 1e3;
        case benchmark::kMillisecond:
            return value;
        case benchmark::kSecond:
            return value * 1e3;
    }
    return value;
}

}  // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // A failed run stores nothing, so lookups by its name give -1 unless another run filled
        // the entry.
        if (run.error_occurred) continue;
        // With repetitions the median stands for the measure; a single run stands for itself.
        const std::string name = run.run_name.function_name;
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
        // The repetitions themselves are dropped here; otherwise the last one could stand in for
        // the median.
        if (run.run_type == Run::RT_Iteration && run.repetitions > 1) continue;
        // A later run with the same function name replaces the earlier time.
        milliseconds_[name] = toMilliseconds(run.GetAdjustedRealTime(), run.time_unit);
        for (const auto& [counterName, value] : run.counters) counters_[name][counterName] = value.value;
    }
}

double SummaryReporter::counter(const std::string& name, const std::string& counterName) const {
    const auto run = counters_.find(name);
    if (run == counters_.end()) return -1;
    const auto value = run->second.find(counterName);
    return value == run->second.end() ? -1 : value->second;
}

void SummaryReporter::printSummary(const std::vector<Target>& targets, const std::vector<std::string>& order) const {
    std::printf("\n%-44s %12s %12s %8s %18s  %s\n", "measure", "program ms", "reference ms", "ratio", "target",
                "verdict");
    for (const std::string& measure : order) {
        const auto program = milliseconds_.find(programName(measure));
        // A measure without a program time gets no row, even if its reference ran.
        if (program == milliseconds_.end()) continue;
        const auto reference = milliseconds_.find(referenceName(measure));
        const double ratio =
            reference != milliseconds_.end() && reference->second > 0 ? program->second / reference->second : 0;
        // If several targets name the same measure, the last one counts.
        const Target* target = nullptr;
        for (const Target& t : targets) {
            if (t.measure == measure) target = &t;
        }
        char referenceText[32] = "-";
        char ratioText[32] = "-";
        char targetText[48] = "-";
        if (reference != milliseconds_.end())
            std::snprintf(referenceText, sizeof referenceText, "%.4f", reference->second);
        // A ratio of 0 means there is none: the column keeps its dash, and a ratio target counts
        // as missed.
        if (ratio > 0) std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
        std::string verdict = "info";
        if (target) {
            bool met = true;
            std::string text;
            if (target->milliseconds > 0) {
                // Cuts the six decimals of to_string down to one: 16.5 gives "16.500000", then "<
                // 16.5 ms".
                text +=
                    "< " +
                    std::to_string(target->milliseconds).substr(0, std::to_string(target->milliseconds).find('.') + 2) +
                    " ms";
                met = met && program->second < target->milliseconds;
            }
            if (target->ratio > 0) {
                text += (text.empty() ? "" : ", ") + std::string("x") + std::to_string(target->ratio).substr(0, 3);
                // The ratio may equal its limit, while the time must stay below its own; a target
                // with both needs both.
                met = met && ratio > 0 && ratio <= target->ratio;
            }
            std::snprintf(targetText, sizeof targetText, "%s", text.c_str());
            verdict = met ? "met" : "MISSED";
        }
        std::printf("%-44s %12.4f %12s %8s %18s  %s\n", measure.c_str(), program->second, referenceText, ratioText,
                    targetText, verdict.c_str());
    }
    for (const std::string& note : notes_) std::printf("%s\n", note.c_str());
}

}  // namespace qarn::bench
