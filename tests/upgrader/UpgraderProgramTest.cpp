/*
 * These tests start the built upgrader as a separate process and judge it by its exit code, its
 * standard output and the files it leaves. Each test has a fresh run directory with a copy of the
 * program; writeSettings points it at the local server, and run starts it and collects the
 * outcome. With QARN_UPGRADER_REPORT set the program prints what it did, which is how the tests
 * learn about a window they cannot see. The server's answer and the settings must be in place
 * before run is called.
 */
#include "support/WaitFor.h"
#include "update/TinyHttpServer.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace qarn::test {
namespace {

struct ProgramRun {
    int exitCode = -1;
    QString output;
};

// The built upgrader, copied alone into a fresh run directory with the given settings file.
class UpgraderProgram : public ::testing::Test {
protected:
    // The data folder has to exist first, because writeSettings opens a file in it and does not
    // create folders. If a step here fails, googletest skips the test body.
    void SetUp() override {
        ASSERT_TRUE(QDir(runDir_.path()).mkpath(QStringLiteral("资源数据")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QARN_UPGRADER_PATH), program()));
    }
    QString program() const { return runDir_.filePath(QStringLiteral("升级插件")); }

    void writeSettings(const QString& text) {
        QFile file(runDir_.filePath(QStringLiteral("资源数据/qarn_setting.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(toGbk(text));
    }

    // Every file of the run directory with its content, to show that a run changed nothing.
    QMap<QString, QByteArray> files() const {
        // Comparing two of these maps finds added and removed files through the keys and changed
        // ones through the contents.
        QMap<QString, QByteArray> all;
        // Hidden files are listed too, so a lock or temporary file with a leading dot would not go
        // unnoticed.
        QDirIterator it(runDir_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            all[file.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        }
        return all;
    }

    // The server keeps answering while the upgrader runs, since both share this thread's events.
    ProgramRun run(bool report) {
        // Taken after the test has written its settings, so any difference found later comes from
        // the run itself.
        const QMap<QString, QByteArray> before = files();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The variable is removed explicitly because the environment is copied from the test's
        // own, where it may be set.
        if (report)
            environment.insert(QStringLiteral("QARN_UPGRADER_REPORT"), QStringLiteral("1"));
        else
            environment.remove(QStringLiteral("QARN_UPGRADER_REPORT"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QDir::tempPath());  // the run directory comes from the executable's place
        process.start(program(), {});
        // QProcess::waitForFinished would block this thread, and with it the server that the
        // upgrader is waiting for; waitFor keeps both served.
        EXPECT_TRUE(waitFor([&] { return process.state() == QProcess::NotRunning; }, 30000)) << "still running";
        // After 30 seconds the program is killed, so that no process outlives the test. Blocking
        // is fine at this point, as no answer is needed any more.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(files(), before) << "the upgrader changed a file";
        // Trimming takes off the line end after the report, so the expected texts can be written
        // without it.
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
    }

    TinyHttpServer server_;
    QTemporaryDir runDir_;
};

TEST_F(UpgraderProgram, ShowsItsWindowOnlyForANewerVersion) {
    // Each arg call fills the lowest marker still left: window.arg(5).arg(4) puts 5 in as the
    // latest version and 4 as the current one.
    const QString window = QStringLiteral("window qarn病例管理系统 升级 | 最新版本：%1        当前版本：%2");
    const QString address = server_.url().toString();
    const struct {
        const char* what;
        const char* offered;
        QString settings;
        QString output;
    } cases[] = {
        {"newer than the program", "5", QStringLiteral("[升级相关]\r\n更新地址=%1\r\n").arg(address),
         window.arg(5).arg(4)},
        {"the program's own version", "4", QStringLiteral("[升级相关]\r\n更新地址=%1\r\n").arg(address),
         QStringLiteral("up-to-date")},
        {"the installed version", "5", QStringLiteral("[升级相关]\r\n升级版本=5\r\n更新地址=%1\r\n").arg(address),
         QStringLiteral("up-to-date")},
        {"an old installed version left in the settings", "4",
         QStringLiteral("[升级相关]\r\n升级版本=3\r\n更新地址=%1\r\n").arg(address), QStringLiteral("up-to-date")},
        {"newer than the installed version", "6",
         QStringLiteral("[升级相关]\r\n升级版本=5\r\n更新地址=%1\r\n").arg(address), window.arg(6).arg(5)},
        {"an address without scheme", "5",
         QStringLiteral("[升级相关]\r\n更新地址=%1\r\n").arg(address.mid(QStringLiteral("http://").size())),
         window.arg(5).arg(4)},
        {"a version out of range", "99999999999999", QStringLiteral("[升级相关]\r\n更新地址=%1\r\n").arg(address),
         QStringLiteral("failed")},
    };
    for (const auto& c : cases) {
        server_.respond(200, updateInfoFile(QString::fromUtf8(c.offered)));
        writeSettings(c.settings);
        // With reporting on, the program has to end by itself even in the rows where it shows a
        // window; otherwise run would give up after 30 seconds.
        const ProgramRun result = run(true);
        EXPECT_EQ(result.exitCode, 0) << c.what;
        EXPECT_EQ(result.output, c.output) << c.what;
    }
}

TEST_F(UpgraderProgram, EndsSilentlyWhenUpToDateOrOffline) {
    const struct {
        const char* what;
        QUrl address;
        int status;
    } cases[] = {
        {"up to date", server_.url(), 200},
        {"file not found", server_.url(), 404},
        {"connection refused", refusingUrl(), 200},
    };
    for (const auto& c : cases) {
        // The body is valid and offers version 4 in all rows. A "failed" in the 404 row is
        // therefore due to the status alone.
        server_.respond(c.status, updateInfoFile(QStringLiteral("4")));
        writeSettings(QStringLiteral("[升级相关]\r\n更新地址=%1\r\n").arg(c.address.toString()));
        const ProgramRun reported = run(true);
        // The refused row also has status 200, but that server is never asked, so the address has
        // to be compared as well.
        EXPECT_EQ(reported.output, c.status == 200 && c.address == server_.url() ? QStringLiteral("up-to-date")
                                                                                 : QStringLiteral("failed"))
            << c.what;
        // The reported run shows which outcome the row leads to; this second run, under the same
        // conditions, must print nothing and still exit with 0.
        const ProgramRun silent = run(false);
        EXPECT_EQ(silent.exitCode, 0) << c.what;
        EXPECT_EQ(silent.output, QString()) << c.what;
    }
}

}  // namespace
}  // namespace qarn::test
