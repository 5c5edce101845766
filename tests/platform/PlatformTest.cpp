/*
 * Exercises three platform services against the real file system and process: creating folders,
 * renaming and syncing with logged errors, and claiming a name that a second claim must not get.
 * The file tests work inside temporary directories of their own. Two tests change state of the
 * whole process, the current directory and the Qt message handler, and put it back before they
 * end.
 */
#include "platform/Directories.h"
#include "platform/DurableFiles.h"
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>

namespace qarn {
namespace {

TEST(EnsureDirectory, CreatesEveryMissingLevelAndReportsWhetherTheFolderExists) {
    QTemporaryDir root;
    QFile blocker(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        QString path;
        bool result;
    };
    // The cases share one root and run in order: the fourth finds the folder that the third made.
    // The blocker file makes the last two fail, and isDir has to agree with the returned value.
    const Case cases[] = {
        {root.path() + QStringLiteral("/sqlite/"), true},
        {root.path() + QStringLiteral("/资源数据/音效/深/"), true},
        {root.path() + QStringLiteral("/a/b/c"), true},
        {root.path() + QStringLiteral("/a/b/c"), true},        // already there
        {root.path() + QStringLiteral("/file/below"), false},  // a file stands in the way
        {root.path() + QStringLiteral("/file"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ensureDirectory(c.path), c.result) << c.path.toStdString();
        EXPECT_EQ(QFileInfo(c.path).isDir(), c.result) << c.path.toStdString();
    }
}

TEST(EnsureDirectory, ShortPathsAreLeftAlone) {
    QTemporaryDir root;
    const QString before = QDir::currentPath();
    // The paths below are relative, so the current directory moves into the temporary folder. Two
    // characters are refused and three are accepted.
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    EXPECT_FALSE(ensureDirectory(QStringLiteral("ab")));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("ab"))));
    EXPECT_TRUE(ensureDirectory(QStringLiteral("abc")));
    QDir::setCurrent(before);
}

// A message handler is a plain function without context, so what keepWarning collects lives
// outside the test.
QStringList loggedWarnings;

void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) loggedWarnings.append(message);
}

// The caller shows its own message; the log must still say which file and what the system said.
TEST(DurableFiles, FailuresLogThePathAndTheSystemsErrorAndKeepErrno) {
    QTemporaryDir root;
    const QString missing = root.filePath(QStringLiteral("缺少"));
    struct Case {
        const char* name;
        std::function<bool()> fail;
    };
    const Case cases[] = {
        {"rename", [&] { return durable::replaceByRename(missing, root.filePath(QStringLiteral("to"))); }},
        {"folder sync", [&] { return durable::syncFolder(missing); }},
    };
    for (const Case& c : cases) {
        loggedWarnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
        // Cleared so that an ENOENT seen afterwards comes from this call.
        errno = 0;
        const bool succeeded = c.fail();
        // Copied at once, because restoring the handler or a check could change errno.
        const int error = errno;
        // Restored before the checks, since a failed ASSERT leaves the test.
        qInstallMessageHandler(previous);
        EXPECT_FALSE(succeeded) << c.name;
        EXPECT_EQ(error, ENOENT) << c.name;
        ASSERT_EQ(loggedWarnings.size(), 1) << c.name;
        EXPECT_TRUE(loggedWarnings[0].contains(missing)) << loggedWarnings[0].toStdString();
        EXPECT_TRUE(loggedWarnings[0].contains(qt_error_string(ENOENT))) << loggedWarnings[0].toStdString();
    }
}

TEST(SingleInstance, SecondClaimOfTheSameNameIsRefused) {
    // A lock lives as long as the process that claimed it, so a fixed name leaves no pile of files.
    const QString name = QStringLiteral("qarn-test-single-instance");
    // Both claims come from this one process, so a holder is refused its own name too.
    EXPECT_TRUE(claimSingleInstance(name));
    EXPECT_FALSE(claimSingleInstance(name));
    EXPECT_TRUE(claimSingleInstance(name + QStringLiteral("-other")));
}

}  // namespace
}  // namespace qarn
