// The whole program from process start to its idle MainWindow, offscreen, in a run directory
// that holds the generated database; and the floor under it, an empty Qt main window.
#include "BenchContext.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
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
    double milliseconds = -1;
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
    environment.push_back("QT_QPA_PLATFORM=offscreen");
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
    int status = 0;
    for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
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
    result.milliseconds = static_cast<double>(fields[0].toLongLong() - started) / 1e6;
    result.residentMegabytes = fields[1].toDouble() / 1024.0;
    return result;
}

void measureStart(benchmark::State& state, const std::string& program, const std::string& workingDirectory) {
    // The first start after a build pays for font caches and writes the default settings.
    StartResult warm = startOnce(program, workingDirectory);
    if (!warm.failure.empty()) {
        state.SkipWithError(warm.failure.c_str());
        return;
    }
    double memory = 0;
    for (auto _ : state) {
        const StartResult result = startOnce(program, workingDirectory);
        if (!result.failure.empty()) {
            state.SkipWithError(result.failure.c_str());
            return;
        }
        state.SetIterationTime(result.milliseconds / 1000.0);
        memory = std::max(memory, result.residentMegabytes);
    }
    state.counters["rss_MB"] = memory;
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
    BenchContext& bench = context();
    const std::string measure = "startup/process_to_idle_main_window";
    targets.push_back({measure, 500, 0});
    order.push_back(measure);
    const int runs = bench.startupRuns;
    const std::string settledMemory = "startup/idle_5s_after_start";
    benchmark::RegisterBenchmark(
        referenceName(measure).c_str(),
        [](benchmark::State& state) { measureStart(state, QARN_BENCH_EMPTY_WINDOW, QDir::tempPath().toStdString()); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(runs);
    benchmark::RegisterBenchmark(programName(measure).c_str(),
                                 [](benchmark::State& state) {
                                     BenchContext& shared = context();
                                     if (!prepareRunDirectory(shared.programDirectory, shared.dataRunDirectory)) {
                                         state.SkipWithError("the program's run directory cannot be copied");
                                         return;
                                     }
                                     measureStart(state,
                                                  (shared.dataRunDirectory + QStringLiteral("/qarn")).toStdString(),
                                                  shared.dataRunDirectory.toStdString());
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(runs);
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
