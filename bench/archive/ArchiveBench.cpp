// qarn_archive_bench --data <run directory with sqlite/> [--work <folder>] [--runs N]
// qarn_archive_bench --zip64-check --work <folder>
//
// Archives and restores the run directory's data folder with the program's archive engine and
// compares each with Info-ZIP's zip -6 and unzip on the same database file, in the same run:
// wall time, throughput, archive size and the peak resident memory of the process doing it.
// --zip64-check instead makes a database of about 4.5 GiB and archives and restores it.
#include "archive/DataArchive.h"
#include "archive/DataRestore.h"

#include <sqlite3.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

// posix_spawnp in runTool takes the environment as an argument; environ hands zip and unzip this
// process's own.
extern char** environ;

namespace {

using namespace qarn::archive;

// The defaults stand for a failed run; ok turns true only in waitFor.
struct Run {
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMB = 0;
};

// Blocks until the child ends. The clock must be started before the child is created, so that the
// wall time includes its start-up; wait4 returns the usage of this one child, which keeps the
// contenders' figures apart.
Run waitFor(pid_t child, const QElapsedTimer& clock) {
    Run run;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return run;
    run.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    // A child killed by a signal has no exit status, so it counts as failed.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Linux gives ru_maxrss in kilobytes: 51200 becomes 50.0.
    run.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    // The time of all threads is added up: four busy threads over 2 s of wall time show about 8 s.
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return run;
}

// Our engine runs in a child process, so that its peak memory is its own.
Run runOurs(const std::function<bool()>& work) {
    // fork copies unwritten stdio text, and the child flushes stdout in StepClock::print; without
    // this flush, earlier table lines could appear twice.
    std::fflush(nullptr);
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    // Only the exit status comes back to the parent. _exit skips the exit handlers and static
    // destructors inherited from it.
    if (child == 0) _exit(work() ? 0 : 1);
    return waitFor(child, clock);
}

// Starts a program found through PATH, without a shell, so paths with spaces need no quoting. A
// failed start returns a Run with ok false.
Run runTool(const QStringList& arguments) {
    // argv points into these arrays, so they are filled completely before the first pointer is
    // taken.
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments) bytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};
    return waitFor(child, clock);
}

// Reads a file once so that every contender starts from the page cache.
void warm(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    std::vector<char> buffer(1 << 20);
    // read gives 0 at the end and -1 on an error; both end the loop.
    while (file.read(buffer.data(), static_cast<qint64>(buffer.size())) > 0) {
    }
}

// A digest of every row of the program's two tables: the archived copy is SQLite's online backup,
// whose header counters differ from the original's, so the rows are compared, not the bytes.
QByteArray rowDigest(const QString& path) {
    sqlite3* db = nullptr;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Once read is false, no later statement is prepared or stepped, and the result is an empty
    // array rather than a digest of some of the rows.
    bool read = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    for (const char* sql : {"SELECT * FROM patient_info ORDER BY rowid", "SELECT * FROM cases ORDER BY rowid"}) {
        sqlite3_stmt* statement = nullptr;
        read = read && sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK;
        int rc = SQLITE_DONE;
        while (read && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                // Asked for before the length, because this call may convert the value and
                // sqlite3_column_bytes then measures the converted form.
                const auto* text = static_cast<const char*>(sqlite3_column_blob(statement, c));
                hash.addData(QByteArrayView(text, sqlite3_column_bytes(statement, c)));
                // Without a separator the columns 'ab','c' and 'a','bc' would feed the hash the
                // same bytes.
                hash.addData(QByteArrayView("\x1f", 1));
            }
        }
        read = read && rc == SQLITE_DONE;
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return read ? hash.result() : QByteArray();
}

// Step durations of one run of our engine, printed by the child that ran it.
class StepClock {
public:
    // Starts the clock, so call it right before the engine. The callback keeps a pointer to this
    // object, which must outlive the engine call.
    std::function<void(Step)> hook() {
        clock_.start();
        return [this](Step step) { marks_.push_back({step, clock_.nsecsElapsed()}); };
    }
    void print() const {
        // Indexed by the integer value of Step, so the names must follow the order of its
        // enumerators.
        static const char* const names[] = {"snapshot", "compress",       "verify", "publish",
                                            "extract",  "check database", "swap",   "dispose"};
        std::printf("    ");
        for (size_t i = 0; i < marks_.size(); ++i) {
            // A step lasts until the next mark, the last one until print(): marks at 0.1 s and 0.4
            // s with print() at 1.0 s give 0.30 s and 0.60 s.
            const qint64 end = i + 1 < marks_.size() ? marks_[i + 1].second : clock_.nsecsElapsed();
            std::printf("%s %.2f s  ", names[static_cast<int>(marks_[i].first)],
                        static_cast<double>(end - marks_[i].second) / 1e9);
        }
        std::printf("\n");
        // The child ends with _exit, which would drop text still in the buffer.
        std::fflush(stdout);
    }

private:
    QElapsedTimer clock_;
    std::vector<std::pair<Step, qint64>> marks_;
};

void line(const char* what, const Run& run, double inputMB, qint64 outputBytes) {
    std::printf("%-34s %8.2f s %8.2f s %9.1f MB/s %10.1f MB %9.1f MB  %s\n", what, run.seconds, run.cpuSeconds,
                inputMB / run.seconds, static_cast<double>(outputBytes) / 1e6, run.peakMB, run.ok ? "" : "FAILED");
}

// The callback moves nothing and answers false, so through it nothing reaches the user's trash.
RestoreOptions keepReplaced() {
    RestoreOptions options;
    options.moveToTrash = [](const QString&) { return false; };
    return options;
}

// The restoring half reads the archives that the archiving half left behind. The work folder is
// deleted with its contents at the start and at the end, so it must be a folder of its own.
int compare(const QString& runDir, const QString& work, int runs) {
    const QString dataDir = runDir + QStringLiteral("/sqlite");
    const QString database = dataDir + QStringLiteral("/qarn_Case_data.db");
    if (!QFileInfo(database).isFile()) {
        std::fprintf(stderr, "qarn_archive_bench: no %s\n", qPrintable(database));
        return 1;
    }
    QDir(work).removeRecursively();
    QDir().mkpath(work + QStringLiteral("/backups"));
    QDir().mkpath(work + QStringLiteral("/restored"));
    const double inputMB = static_cast<double>(QFileInfo(database).size()) / 1e6;
    std::printf("database %s: %.1f MB; %d cores\n", qPrintable(database), inputMB, QThread::idealThreadCount());
    std::printf("%-34s %10s %10s %14s %13s %12s\n", "", "wall", "CPU", "throughput", "output", "peak RSS");
    warm(database);

    const auto archiveWith = [&](const QString& archive, int threads, int level) {
        // archive, threads and level are copied because the returned function outlives this call;
        // dataDir lives until compare returns.
        return [&dataDir, archive, threads, level] {
            StepClock steps;
            ArchiveOptions options;
            options.threads = threads;
            options.level = level;
            options.atStep = steps.hook();
            const bool ok = archiveDataFolder(dataDir, archive, options).ok();
            steps.print();
            return ok;
        };
    };
    // zip -6 and ours take turns; the best of each counts, since other work shares the machine.
    const QString zip6 = work + QStringLiteral("/backups/zip6.zip");
    const QString ours = work + QStringLiteral("/backups/qarn.zip");
    Run zipRun;
    Run archiveRun;
    const auto better = [](const Run& best, const Run& run) {
        // A default Run is not ok, so the first run is taken as it comes. Once a success is held,
        // only a faster success replaces it: 12.0 s, a failure after 9.0 s and 11.5 s give 11.5 s.
        return !best.ok || (run.ok && run.seconds < best.seconds);
    };
    for (int i = 0; i < runs; ++i) {
        QFile::remove(zip6);  // zip would update an existing archive
        // -j stores the file without its folders, so unzip later puts it directly under unzipped.
        const Run zipOnce = runTool(
            {QStringLiteral("zip"), QStringLiteral("-6"), QStringLiteral("-q"), QStringLiteral("-j"), zip6, database});
        line("zip -6", zipOnce, inputMB, QFileInfo(zip6).size());
        if (better(zipRun, zipOnce)) zipRun = zipOnce;
        const Run archiveOnce = runOurs(archiveWith(ours, 0, ArchiveOptions{}.level));
        line("archiveDataFolder", archiveOnce, inputMB, QFileInfo(ours).size());
        if (better(archiveRun, archiveOnce)) archiveRun = archiveOnce;
    }
    if (runs > 1) {
        line("zip -6, best", zipRun, inputMB, QFileInfo(zip6).size());
        line("archiveDataFolder, best", archiveRun, inputMB, QFileInfo(ours).size());
    }

    const QString single = work + QStringLiteral("/backups/qarn-1.zip");
    const Run singleRun = runOurs(archiveWith(single, 1, ArchiveOptions{}.level));
    line("archiveDataFolder, 1 thread", singleRun, inputMB, QFileInfo(single).size());
    // The next run reuses the path; a leftover file could pass for its output.
    QFile::remove(single);
    const Run level6Run = runOurs(archiveWith(single, 0, 6));
    line("archiveDataFolder, level 6", level6Run, inputMB, QFileInfo(single).size());

    const Run unzipRun = runTool({QStringLiteral("unzip"), QStringLiteral("-q"), QStringLiteral("-o"), zip6,
                                  QStringLiteral("-d"), work + QStringLiteral("/unzipped")});
    line("unzip", unzipRun, inputMB, QFileInfo(work + QStringLiteral("/unzipped/qarn_Case_data.db")).size());

    const QString restoredData = work + QStringLiteral("/restored/sqlite");
    // Restores the archive of the loop's last run, which need not be the best one.
    const Run restoreRun = runOurs([&] {
        StepClock steps;
        RestoreOptions options = keepReplaced();
        options.atStep = steps.hook();
        const bool ok = restoreArchive(ours, restoredData, options).ok();
        steps.print();
        return ok;
    });
    line("restoreArchive (integrity_check)", restoreRun, inputMB,
         QFileInfo(restoredData + QStringLiteral("/qarn_Case_data.db")).size());

    const QByteArray digest = rowDigest(database);
    // Two failed reads would give equal empty digests, so an empty one counts as a difference.
    const bool same = !digest.isEmpty() && digest == rowDigest(restoredData + QStringLiteral("/qarn_Case_data.db"));
    std::printf("restored database has the original's rows: %s\n", same ? "yes" : "no");
    const bool fastEnough = archiveRun.ok && zipRun.ok && archiveRun.seconds <= zipRun.seconds;
    const bool smallEnough = archiveRun.peakMB < 100 && restoreRun.peakMB < 100;
    // With 30 s for zip and 12 s for ours the ratio reads 2.50x.
    std::printf("archive throughput >= zip -6: %s (%.2fx); peak RSS < 100 MB: %s\n", fastEnough ? "met" : "MISSED",
                zipRun.seconds / archiveRun.seconds, smallEnough ? "met" : "MISSED");
    QDir(work).removeRecursively();
    // A missed speed or memory target is only printed; the exit code follows the runs and the row
    // comparison.
    return archiveRun.ok && restoreRun.ok && zipRun.ok && unzipRun.ok && same ? 0 : 1;
}

// sqlite3_exec stops at the first failing statement, so one false covers the whole batch.
bool execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A real database past 4 GiB: the program's two tables, a few rows, and nine 500 MB blobs.
int zip64Check(const QString& work) {
    const QString dataDir = work + QStringLiteral("/run/sqlite");
    QDir(work).removeRecursively();
    QDir().mkpath(dataDir);
    QDir().mkpath(work + QStringLiteral("/backups"));
    QDir().mkpath(work + QStringLiteral("/restored"));
    const QString database = dataDir + QStringLiteral("/qarn_Case_data.db");
    sqlite3* db = nullptr;
    QElapsedTimer clock;
    clock.start();
    // The recursive query counts from 1 to 9, so filler gets nine rows of 500,000,000 bytes, 4.5e9
    // in all. Without a journal nothing can be rolled back, but the file is scratch data.
    const bool made = sqlite3_open(database.toUtf8().constData(), &db) == SQLITE_OK &&
                      execute(db,
                              "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                              "CREATE TABLE patient_info (name TEXT); CREATE TABLE cases (chief_complaint TEXT);"
                              "INSERT INTO patient_info VALUES ('张三'); INSERT INTO cases VALUES ('头痛');"
                              "CREATE TABLE filler (b BLOB);"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9) "
                              "INSERT INTO filler SELECT zeroblob(500000000) FROM n;");
    sqlite3_close(db);
    const qint64 size = QFileInfo(database).size();
    std::printf("made %s: %lld bytes in %.1f s\n", qPrintable(database), static_cast<long long>(size),
                static_cast<double>(clock.nsecsElapsed()) / 1e9);
    // 4 << 30 is 4,294,967,296, more than a 32-bit size field of a plain ZIP entry can hold; a
    // smaller database would not exercise ZIP64.
    if (!made || size <= (qint64(4) << 30)) return 1;
    const double inputMB = static_cast<double>(size) / 1e6;
    const QString archive = work + QStringLiteral("/backups/big.zip");
    const Run archiveRun = runOurs([&] {
        const ArchiveResult result = archiveDataFolder(dataDir, archive);
        // Printed in the child, since the parent learns only the exit status.
        if (!result.ok()) std::fprintf(stderr, "archive: %s %s\n", errorName(result.error), qPrintable(result.detail));
        return result.ok();
    });
    line("archiveDataFolder, ZIP64", archiveRun, inputMB, QFileInfo(archive).size());
    // -t checks the CRC of each entry, so a second implementation also judges the archive.
    const Run unzipTest = runTool({QStringLiteral("unzip"), QStringLiteral("-tqq"), archive});
    std::printf("unzip -t: %s\n", unzipTest.ok ? "ok" : "FAILED");
    RestoreOptions options = keepReplaced();
    // Zero blobs deflate about 1000-fold, past the zip-bomb limit meant for real records.
    options.maxExpansion = 10000;
    const QString restoredData = work + QStringLiteral("/restored/sqlite");
    const Run restoreRun = runOurs([&] {
        const RestoreResult result = restoreArchive(archive, restoredData, options);
        if (!result.ok()) std::fprintf(stderr, "restore: %s %s\n", errorName(result.error), qPrintable(result.detail));
        return result.ok();
    });
    line("restoreArchive, ZIP64", restoreRun, inputMB,
         QFileInfo(restoredData + QStringLiteral("/qarn_Case_data.db")).size());
    const QString restored = restoredData + QStringLiteral("/qarn_Case_data.db");
    const bool same = QFileInfo(restored).size() == size && rowDigest(restored) == rowDigest(database);
    std::printf("restored database of the same size and rows, integrity checked: %s\n", same ? "yes" : "no");
    QDir(work).removeRecursively();
    return archiveRun.ok && unzipTest.ok && restoreRun.ok && same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QString runDir;
    QString work;
    bool zip64 = false;
    // atoi gives 0 for a word that is no number, and max raises that to 1.
    int runs = 1;
    bool understood = true;
    for (int i = 1; i < argc && understood; ++i) {
        // A value option as the last word matches no branch before the final else and ends in the
        // usage text.
        if (i + 1 < argc && std::strcmp(argv[i], "--data") == 0)
            runDir = QFile::decodeName(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--work") == 0)
            work = QFile::decodeName(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--zip64-check") == 0)
            zip64 = true;
        else
            understood = false;
    }
    // The ZIP64 check makes its own data and needs only a work folder; the comparison needs the
    // run directory and can derive the folder.
    if (!understood || (zip64 ? work.isEmpty() : runDir.isEmpty())) {
        std::fprintf(stderr,
                     "usage: qarn_archive_bench --data <run dir with sqlite/> [--work <folder>]\n"
                     "       qarn_archive_bench --zip64-check --work <folder with 14 GB free>\n");
        return 2;
    }
    // /data/run gives /data/run-archive-bench, beside the run directory and not in it.
    if (work.isEmpty()) work = QFileInfo(runDir).absoluteFilePath() + QStringLiteral("-archive-bench");
    return zip64 ? zip64Check(QFileInfo(work).absoluteFilePath())
                 : compare(QFileInfo(runDir).absoluteFilePath(), QFileInfo(work).absoluteFilePath(), runs);
}
