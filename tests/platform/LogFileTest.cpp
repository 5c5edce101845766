/*
 * Checks that the log handler writes messages to a file in a temporary folder and still hands them
 * to the handler that was installed before it. The fixture places a recording handler underneath,
 * so both outputs can be compared. Qt's message handler is global to the process, which is why
 * each test installs and removes the pair.
 */
#include "platform/LogFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <thread>

namespace qarn::test {
namespace {

// What would have gone to stderr, so that a test can see it was still passed on.
QStringList passedOn;

// Qt takes a plain function pointer, which cannot carry state, so the messages go to a list at
// namespace scope.
void keepPassedOn(QtMsgType, const QMessageLogContext&, const QString& message) {
    passedOn.append(message);
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        passedOn.clear();
        // Has to come before the log handler, which passes messages on to the one it finds;
        // TearDown undoes the two in reverse.
        previous_ = qInstallMessageHandler(keepPassedOn);
        installLogMessageHandler();
    }
    void TearDown() override {
        removeLogMessageHandler();
        qInstallMessageHandler(previous_);
    }
    QString folder() const { return dir_.filePath(QStringLiteral("日志")); }
    // A file that cannot be opened reads as empty, so the checks on its contents fail in the
    // ordinary way.
    QByteArray logged(const QString& name = QStringLiteral("qarn.log")) const {
        QFile file(QDir(folder()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    QtMessageHandler previous_ = nullptr;
};

TEST_F(LogFileTest, KeepsWarningsFromEveryThreadAndWhatCameBeforeTheFolderWasKnown) {
    qWarning() << "before the folder";
    setLogFolder(folder());
    EXPECT_EQ(logFilePath(), QDir(folder()).filePath(QStringLiteral("qarn.log")));
    qCritical().noquote() << "SQLite: disk I/O error in INSERT";
    qInfo() << "info";
    qDebug() << "debug only";
    // Joined at once, so the worker's line is written before the file is read.
    std::thread([] { qWarning() << "from a worker"; }).join();

    const QByteArray log = logged();
    for (const char* kept : {"warning: before the folder", "critical: SQLite: disk I/O error in INSERT",
                             "info: info", "warning: from a worker"})
        EXPECT_TRUE(log.contains(kept)) << kept << "\n" << log.constData();
    EXPECT_FALSE(log.contains("debug only"));
    // Five messages were sent and four kept: debug output is passed on but not written.
    EXPECT_EQ(log.count('\n'), 4);
    EXPECT_EQ(passedOn.size(), 5);
}

TEST_F(LogFileTest, RotatesAtOneMegabyteKeepingFiveFiles) {
    setLogFolder(folder());
    const QString block(100 * 1024, QLatin1Char('x'));
    // Numbers are padded to two digits. With ten to a file, 60 to 69 end up in qarn.log, 50 to 59
    // in qarn.log.1, and so on down to 20 to 29 in qarn.log.4; 00 to 19 are dropped.
    for (int i = 0; i < 70; ++i) qWarning().noquote() << QStringLiteral("message %1 ").arg(i, 2, 10, QLatin1Char('0')) + block;

    const QStringList files = QDir(folder()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, QStringList({"qarn.log", "qarn.log.1", "qarn.log.2", "qarn.log.3", "qarn.log.4"}));
    for (const QString& name : files) EXPECT_LE(QFileInfo(QDir(folder()).filePath(name)).size(), logFileBytes) << name.toStdString();
    EXPECT_TRUE(logged().contains("message 69 "));
    EXPECT_TRUE(logged(QStringLiteral("qarn.log.1")).contains("message 59 "));
    // Ten warnings of 100 KB fill a file, so the oldest ones have gone.
    EXPECT_TRUE(logged(QStringLiteral("qarn.log.4")).contains("message 20 "));
    EXPECT_FALSE(logged(QStringLiteral("qarn.log.4")).contains("message 19 "));
}

TEST_F(LogFileTest, AFolderThatCannotBeMadeLosesOnlyTheFile) {
    QFile blocker(dir_.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent of this path is an ordinary file, so the folder cannot be created.
    setLogFolder(blocker.fileName() + QStringLiteral("/日志"));
    qWarning() << "still said";
    EXPECT_EQ(passedOn, QStringList({"still said"}));
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
}

}  // namespace
}  // namespace qarn::test
