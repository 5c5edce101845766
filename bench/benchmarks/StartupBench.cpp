// The whole program from process start to its idle MainWindow, in a run directory that holds the
// generated database; and the floor under it, an empty Qt main window. Both run in turn, with the
// same idle probe preloaded, on the platform given by --startup-platform (offscreen, or xcb on the
// DISPLAY of the environment); the medians of wall and CPU time are compared.
#include "BenchContext.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>

extern char** environ;

namespace qarn::bench {
namespace {

struct StartResult {
    double milliseconds = -1;     // from posix_spawn to the idle main window
    double cpuMilliseconds = -1;  // user and system time of the process by then, all its threads
    double residentMegabytes = -1;
    std::string failure;
};

long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Copies the program, its library, its upgrader and its resources beside the generated data; the
// program finds everything relative to its own folder. A settings file in the build is not taken.
bool prepareRunDirectory(const QString& from, const QString& to) {
    QDirIterator files(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    bool copied = false;
    while (files.hasNext()) {
        const QString source = files.next();
        const QString relative = QDir(from).relativeFilePath(source);
        if (relative.startsWith(QLatin1String("sqlite/")) || relative.endsWith(QLatin1String("qarn_setting.ini")))
            continue;
        if (!relative.contains(QLatin1Char('/')) && relative != QLatin1String("qarn") &&
            !relative.startsWith(QLatin1String("lib")) && relative != QStringLiteral("升级插件"))
            continue;
        const QString target = to + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(source, target)) return false;
        QFile::setPermissions(target, QFileInfo(source).permissions());
        copied = copied || relative == QLatin1String("qarn");
    }
    return copied;
}

StartResult startOnce(const std::string& program, const std::string& workingDirectory, int settleMilliseconds = 0) {
    StartResult result;
    QTemporaryDir scratch;
    QFile::setPermissions(scratch.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const std::string probeOut = (scratch.path() + QStringLiteral("/probe.txt")).toStdString();
    const std::string log = (scratch.path() + QStringLiteral("/stderr.txt")).toStdString();

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("QT_QPA_PLATFORM=", 0) == 0 || text.rfind("LD_PRELOAD=", 0) == 0 ||
            text.rfind("XDG_RUNTIME_DIR=", 0) == 0)
            continue;
        environment.push_back(text);
    }
    environment.push_back("QT_QPA_PLATFORM=" + context().startupPlatform);
    environment.push_back(std::string("LD_PRELOAD=") + QARN_BENCH_PROBE_LIBRARY);
    environment.push_back("QARN_BENCH_PROBE_OUT=" + probeOut);
    environment.push_back("QARN_BENCH_PROBE_SETTLE_MS=" + std::to_string(settleMilliseconds));
    // A private runtime folder: the program's single-instance lock must not meet another copy.
    environment.push_back("XDG_RUNTIME_DIR=" + scratch.path().toStdString());
    std::vector<char*> envp;
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string programCopy = program;
    char* argv[] = {programCopy.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

    const long long started = monotonicNanoseconds();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.failure = "cannot start " + program;
        return result;
    }
    // The probe ends the process once it is idle; a process that hangs is ended after a minute.
    // The time comes from the probe, so this polling does not limit its precision.
    int status = 0;
    rusage usage{};
    for (int waited = 0; wait4(child, &status, WNOHANG, &usage) == 0; ++waited) {
        if (waited > 60000) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            result.failure = "no idle main window within a minute";
            return result;
        }
        usleep(1000);
    }
    QFile out(QString::fromStdString(probeOut));
    if (!out.open(QIODevice::ReadOnly)) {
        QFile errors(QString::fromStdString(log));
        errors.open(QIODevice::ReadOnly);
        result.failure = "the program ended without an idle main window: " + errors.readAll().left(300).toStdString();
        return result;
    }
    const QList<QByteArray> fields = out.readAll().trimmed().split(' ');
    if (fields.value(0) == "modal" || fields.size() != 2) {
        result.failure = "the program showed a box: " + fields.mid(1).join(' ').toStdString();
        return result;
    }
    const auto milliseconds = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    result.milliseconds = static_cast<double>(fields[0].toLongLong() - started) / 1e6;
    result.cpuMilliseconds = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    result.residentMegabytes = fields[1].toDouble() / 1024.0;
    return result;
}

double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct StartFigures {
    double milliseconds = -1;
    double cpuMilliseconds = -1;
    double residentMegabytes = -1;
};

StartFigures medians(const std::vector<StartResult>& results) {
    std::vector<double> wall, cpu, resident;
    for (const StartResult& r : results) {
        wall.push_back(r.milliseconds);
        cpu.push_back(r.cpuMilliseconds);
        resident.push_back(r.residentMegabytes);
    }
    return {median(wall), median(cpu), median(resident)};
}

struct Comparison {
    StartFigures program;
    StartFigures reference;
    std::string failure;
};

// The program and the empty window start in turn, so that a change of the machine's load meets
// both alike; the first start of each (fonts, default settings) is a warm-up and not counted.
// Measured once, on the first benchmark that asks.
const Comparison& comparison() {
    static const Comparison measured = [] {
        Comparison c;
        BenchContext& shared = context();
        if (!prepareRunDirectory(shared.programDirectory, shared.dataRunDirectory)) {
            c.failure = "the program's run directory cannot be copied";
            return c;
        }
        const std::string program = (shared.dataRunDirectory + QStringLiteral("/qarn")).toStdString();
        const std::string programDirectory = shared.dataRunDirectory.toStdString();
        const std::string reference = QARN_BENCH_EMPTY_WINDOW;
        const std::string referenceDirectory = QDir::tempPath().toStdString();
        std::vector<StartResult> programRuns, referenceRuns;
        for (int run = -1; run < shared.startupRuns; ++run) {
            // Which of the two goes first alternates too.
            for (int turn = 0; turn < 2; ++turn) {
                const bool programTurn = (turn == 0) == (run % 2 == 0);
                StartResult r = programTurn ? startOnce(program, programDirectory)
                                            : startOnce(reference, referenceDirectory);
                if (!r.failure.empty()) {
                    c.failure = (programTurn ? "program: " : "empty window: ") + r.failure;
                    return c;
                }
                if (run >= 0) (programTurn ? programRuns : referenceRuns).push_back(r);
            }
        }
        c.program = medians(programRuns);
        c.reference = medians(referenceRuns);
        std::printf("start-up on %s, %d runs each (median ms): program wall %.1f CPU %.1f RSS %.1f MB; "
                    "empty window wall %.1f CPU %.1f RSS %.1f MB\n",
                    shared.startupPlatform.c_str(), shared.startupRuns, c.program.milliseconds,
                    c.program.cpuMilliseconds, c.program.residentMegabytes, c.reference.milliseconds,
                    c.reference.cpuMilliseconds, c.reference.residentMegabytes);
        return c;
    }();
    return measured;
}

// One benchmark of the pair: its time is the median of the interleaved runs, wall or CPU.
void reportStart(benchmark::State& state, bool program, bool cpu) {
    const Comparison& c = comparison();
    if (!c.failure.empty()) {
        state.SkipWithError(c.failure.c_str());
        return;
    }
    const StartFigures& figures = program ? c.program : c.reference;
    for (auto _ : state) state.SetIterationTime((cpu ? figures.cpuMilliseconds : figures.milliseconds) / 1000.0);
    state.counters["rss_MB"] = figures.residentMegabytes;
    state.counters["runs"] = context().startupRuns;
}

// The program left idle a few seconds after start-up, so that its idle work (the fuzzy search's
// index) is done: its resident memory then.
void measureSettledMemory(benchmark::State& state, const std::string& program, const std::string& workingDirectory) {
    constexpr int settleMilliseconds = 5000;
    double memory = 0;
    for (auto _ : state) {
        const StartResult result = startOnce(program, workingDirectory, settleMilliseconds);
        if (!result.failure.empty()) {
            state.SkipWithError(result.failure.c_str());
            return;
        }
        state.SetIterationTime(settleMilliseconds / 1000.0);
        memory = std::max(memory, result.residentMegabytes);
    }
    state.counters["rss_MB"] = memory;
}

}  // namespace

void registerStartupBenchmarks(std::vector<Target>& targets, std::vector<std::string>& order) {
    const std::string wall = "startup/process_to_idle_main_window";
    const std::string cpu = "startup/process_to_idle_main_window_cpu";
    targets.push_back({wall, 500, 1.5});
    targets.push_back({cpu, 0, 1.5});
    order.push_back(wall);
    order.push_back(cpu);
    for (const bool measuresCpu : {false, true}) {
        const std::string& measure = measuresCpu ? cpu : wall;
        for (const bool program : {false, true}) {
            benchmark::RegisterBenchmark((program ? programName(measure) : referenceName(measure)).c_str(),
                                         [program, measuresCpu](benchmark::State& state) {
                                             reportStart(state, program, measuresCpu);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1);
        }
    }
    const std::string settledMemory = "startup/idle_5s_after_start";
    benchmark::RegisterBenchmark(programName(settledMemory).c_str(),
                                 [](benchmark::State& state) {
                                     BenchContext& shared = context();
                                     if (!prepareRunDirectory(shared.programDirectory, shared.dataRunDirectory)) {
                                         state.SkipWithError("the program's run directory cannot be copied");
                                         return;
                                     }
                                     measureSettledMemory(
                                         state, (shared.dataRunDirectory + QStringLiteral("/qarn")).toStdString(),
                                         shared.dataRunDirectory.toStdString());
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
}

}  // namespace qarn::bench
