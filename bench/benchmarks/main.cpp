// qarn_bench --data <run directory with sqlite/qarn_Case_data.db> --program <build run directory>
//            [--startup-runs N] [--startup-platform offscreen|xcb] [Google Benchmark options]
#include "BenchContext.h"

#include <QApplication>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Returns 2 for a bad command line and 1 when the preparation fails. A completed run ends with 0
// even if targets were missed; the verdicts appear only in the printed text.
int main(int argc, char** argv) {
    using namespace qarn::bench;
    BenchContext& bench = context();
    // Arguments not taken here are passed on to Google Benchmark, which expects the program name
    // in the first place.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        // An option in last place has no value to take, so it falls through to the rest and is
        // later reported as unrecognized.
        if (i + 1 < argc && std::strcmp(argv[i], "--data") == 0)
            bench.dataRunDirectory = QString::fromLocal8Bit(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--program") == 0)
            bench.programDirectory = QString::fromLocal8Bit(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--startup-runs") == 0)
            bench.startupRuns = std::atoi(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--startup-platform") == 0)
            bench.startupPlatform = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    if (bench.dataRunDirectory.isEmpty() || bench.programDirectory.isEmpty()) {
        std::fprintf(stderr, "usage: qarn_bench --data <run dir with sqlite/> --program <build run dir> [options]\n");
        return 2;
    }
    bench.dataRunDirectory = QFileInfo(bench.dataRunDirectory).absoluteFilePath();
    bench.programDirectory = QFileInfo(bench.programDirectory).absoluteFilePath();
    // The benchmarks need no screen: windows are made offscreen, as the window tests make them.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt is told of the program name only, so it leaves the benchmark options alone. QApplication
    // keeps a reference to this count, which must therefore live as long as the application.
    int qtArgc = 1;
    // The platform is chosen during construction, so the variable has to be set before this. A
    // value already in the environment wins, because setenv is called without overwriting.
    QApplication application(qtArgc, argv);

    const QString failure = prepareContext(bench);
    // An empty text means success.
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "qarn_bench: %s\n", failure.toUtf8().constData());
        return 1;
    }
    std::printf("data: %lld patients, %lld cases in %s\n", static_cast<long long>(bench.patients),
                static_cast<long long>(bench.cases), bench.databaseFile.toUtf8().constData());
    std::printf("machine: %s, %d cores; Qt %s\n", QSysInfo::prettyProductName().toUtf8().constData(),
                QThread::idealThreadCount(), qVersion());

    // The same two lists go through every register call and on to printSummary, whose rows follow
    // the sequence in order.
    std::vector<Target> targets;
    std::vector<std::string> order;
    registerDatastoreBenchmarks(targets, order);
    registerPatientListBenchmarks(targets, order);
    registerCaseViewBenchmarks(targets, order);
    registerCaseQueryBenchmarks(targets, order);
    registerStartupBenchmarks(targets, order);

    int benchmarkArgc = static_cast<int>(rest.size());
    // Initialize removes the options it knows from rest and lowers the count; anything left after
    // the program name ends the run with 2.
    benchmark::Initialize(&benchmarkArgc, rest.data());
    if (benchmark::ReportUnrecognizedArguments(benchmarkArgc, rest.data())) return 2;
    SummaryReporter reporter;
    // The reporter's times and counters are filled during this call, so every lookup below has to
    // come after it.
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const std::string startup = "startup/process_to_idle_main_window";
    const double memory = reporter.counter(programName(startup), "rss_MB");
    const double floor = reporter.counter(referenceName(startup), "rss_MB");
    // The counter is -1 when the start-up benchmark did not run or failed, for example when a
    // filter left it out; then there is no note.
    if (memory >= 0) {
        char line[200];
        // The widths match the table's columns, so the note lines up beneath it. With 120 MB
        // against 80 MB the ratio reads 1.50 and the verdict is "met", since only the 150 MB limit
        // decides it.
        std::snprintf(line, sizeof line, "%-44s %12.1f %12.1f %8.2f %18s  %s", "memory/resident_after_startup_MB",
                      memory, floor, floor > 0 ? memory / floor : 0.0, "< 150 MB", memory < 150 ? "met" : "MISSED");
        reporter.addNote(line);
    }
    const double settled = reporter.counter(programName("startup/idle_5s_after_start"), "rss_MB");
    if (settled >= 0) {
        char line[200];
        // This value has no reference, so dashes fill those columns.
        std::snprintf(line, sizeof line, "%-44s %12.1f %12s %8s %18s  %s", "memory/resident_5s_after_startup_MB",
                      settled, "-", "-", "< 150 MB", settled < 150 ? "met" : "MISSED");
        reporter.addNote(line);
    }
    const std::string build = "searchIndex/build_all_patients";
    const double withPinyin = reporter.milliseconds(programName(build));
    const double withoutPinyin = reporter.milliseconds(referenceName(build));
    // Both times are needed: a missing one is -1 and would distort the difference. With 420 ms and
    // 300 ms the growth is 120 ms, which is below the limit of 150.
    if (withPinyin >= 0 && withoutPinyin >= 0) {
        char line[200];
        std::snprintf(line, sizeof line, "%-44s %12.1f %12s %8s %18s  %s", "searchIndex/pinyin_growth_ms",
                      withPinyin - withoutPinyin, "-", "-", "< 150 ms",
                      withPinyin - withoutPinyin < 150 ? "met" : "MISSED");
        reporter.addNote(line);
    }
    // This time comes from the context rather than from a benchmark run, so it is noted whatever
    // filter was given, and without a verdict.
    char opening[200];
    std::snprintf(opening, sizeof opening, "%-44s %12.1f (once, in setup: the program's own opening of the file)",
                  "openDatabase/with_integrity_check_ms", bench.openMilliseconds);
    reporter.addNote(opening);
    // The notes are printed at the end of this call, so every addNote has to come before it.
    reporter.printSummary(targets, order);
    // _Exit does not flush the C streams; without this, a summary sent to a file or pipe could be
    // lost.
    std::fflush(stdout);
    // Windows and the database go with the process; nothing here needs an orderly end.
    std::_Exit(0);
}
