#include "archive/ArchiveFixtures.h"
#include "archive/DataArchive.h"
#include "archive/DataRestore.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <csignal>

namespace qarn::archive {
namespace {

using namespace test;

constexpr int killedRuns = 20;

// Runs the operation in a child process and kills it with SIGKILL after the delay (or at a step,
// when the operation raises it there). Returns the child's run time in microseconds.
qint64 runKilled(const std::function<bool()>& operation, qint64 delayMicros) {
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child == 0) _exit(operation() ? 0 : 1);
    if (delayMicros >= 0) {
        usleep(static_cast<useconds_t>(delayMicros));
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return clock.nsecsElapsed() / 1000;
}

void copyFolder(const QString& from, const QString& to) {
    QProcess copy;
    copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
    ASSERT_TRUE(copy.waitForFinished() && copy.exitCode() == 0);
}

class ArchiveCrashTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // Enough rows that an operation spans many kill points.
        makeCaseDatabase(database(), 3000, QStringLiteral("more"));
        rowsBefore = readCaseRows(database());
        ASSERT_EQ(rowsBefore.size(), 6040);
    }

    QStringList rowsBefore;
};

TEST_F(ArchiveCrashTest, KilledArchivingLeavesTheDataAndAnyArchiveOfTheFinalNameWhole) {
    const auto archive = [this] { return archiveDataFolder(dataDir(), archivePath()).ok(); };
    ASSERT_TRUE(archive());
    const qint64 span = runKilled(archive, -1);
    QRandomGenerator random(11);
    for (int i = 0; i < killedRuns; ++i) {
        SCOPED_TRACE(i);
        runKilled(archive, static_cast<qint64>(random.bounded(static_cast<double>(span))));
        EXPECT_EQ(readCaseRows(database()), rowsBefore);
        EXPECT_TRUE(archiveIsSound(archivePath()));
    }
    // A run after the kills still succeeds beside what they left.
    ASSERT_TRUE(archive());
    EXPECT_TRUE(archiveIsSound(archivePath()));
}

// A killed backup's temporary files are removed by the next clean-up, however young; those of a
// backup that still runs (here one stopped half way) are left to it.
TEST_F(ArchiveCrashTest, CleanUpRemovesTheTemporariesOfKilledBackupsOnly) {
    const auto archiveSignalledAt = [this](Step at, int signal) {
        return [this, at, signal] {
            ArchiveOptions options;
            options.atStep = [at, signal](Step s) {
                if (s == at) raise(signal);
            };
            return archiveDataFolder(dataDir(), archivePath(), options).ok();
        };
    };
    const auto temporaries = [this] {
        return QDir(backupDir()).entryList({QStringLiteral(".qarn-*.tmp")}, QDir::Files | QDir::Hidden);
    };
    // A backup stopped half way holds its temporary archive.
    const pid_t running = fork();
    if (running == 0) _exit(archiveSignalledAt(Step::Verify, SIGSTOP)() ? 0 : 1);
    struct EndedAtLast {
        pid_t pid;
        ~EndedAtLast() {
            if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
        }
    } ended{running};
    int status = 0;
    ASSERT_EQ(waitpid(running, &status, WUNTRACED), running);
    ASSERT_TRUE(WIFSTOPPED(status));
    ASSERT_EQ(temporaries().size(), 1);
    // Another backup, killed while writing, cleans up first and leaves the running one's file alone.
    runKilled(archiveSignalledAt(Step::Verify, SIGKILL), -1);
    ASSERT_EQ(temporaries().size(), 2);

    removeAbandonedTemporaries(backupDir());
    EXPECT_EQ(temporaries().size(), 1);
    // The running backup goes on and finishes with its own temporary file.
    kill(running, SIGCONT);
    ASSERT_EQ(waitpid(running, &status, 0), running);
    ended.pid = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(temporaries().isEmpty());
    EXPECT_TRUE(archiveIsSound(archivePath()));
}

TEST_F(ArchiveCrashTest, KilledRestoringLeavesTheOldDataOrTheNewAfterRecovery) {
    const QString source = path(QStringLiteral("source/sqlite"));
    ASSERT_TRUE(QDir().mkpath(source));
    makeCaseDatabase(source + QStringLiteral("/qarn_Case_data.db"), 2500, QStringLiteral("new"));
    const QStringList newRows = readCaseRows(source + QStringLiteral("/qarn_Case_data.db"));
    const QString archive = path(QStringLiteral("new.zip"));
    ASSERT_TRUE(archiveDataFolder(source, archive).ok());
    copyFolder(dataDir(), path(QStringLiteral("template")));

    const QString run = path(QStringLiteral("run"));
    const auto reset = [&] {
        ASSERT_TRUE(QDir(run).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(run));
        copyFolder(path(QStringLiteral("template")), dataDir());
    };
    const auto restoreKilledAt = [&](bool twoRenames, std::optional<Step> at) {
        return [&, twoRenames, at] {
            RestoreOptions options;
            options.twoRenameSwap = twoRenames;
            options.moveToTrash = [](const QString&) { return false; };
            if (at)
                options.atStep = [at](Step s) {
                    if (s == *at) raise(SIGKILL);
                };
            return restoreArchive(archive, dataDir(), options).ok();
        };
    };
    const auto check = [&](const char* what) -> bool {
        SCOPED_TRACE(what);
        EXPECT_TRUE(recoverInterruptedRestore(dataDir()));
        const QStringList rows = readCaseRows(database());
        EXPECT_TRUE(rows == rowsBefore || rows == newRows) << rows.size() << " rows";
        for (const QString& left : folderEntries(run))
            EXPECT_FALSE(left.contains(QStringLiteral(".restore-"))) << left.toStdString();
        return rows == newRows;
    };

    // At each step, with either kind of swap.
    for (const bool twoRenames : {false, true}) {
        for (const Step step : {Step::Extract, Step::CheckDatabase, Step::Swap, Step::Dispose}) {
            reset();
            runKilled(restoreKilledAt(twoRenames, step), -1);
            const bool restored = check(twoRenames ? "two renames, at a step" : "exchange, at a step");
            EXPECT_EQ(restored, step == Step::Dispose) << static_cast<int>(step);
        }
    }

    // At random moments.
    reset();
    const qint64 span = runKilled(restoreKilledAt(false, std::nullopt), -1);
    QRandomGenerator random(12);
    int restored = 0;
    for (int i = 0; i < killedRuns; ++i) {
        SCOPED_TRACE(i);
        reset();
        runKilled(restoreKilledAt(i % 2 == 1, std::nullopt),
                  static_cast<qint64>(random.bounded(static_cast<double>(span))));
        restored += check("at a random moment") ? 1 : 0;
    }
    RecordProperty("restored_before_the_kill", restored);
}

}  // namespace
}  // namespace qarn::archive
