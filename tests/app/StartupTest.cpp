/*
 * Runs the startup sequence in a temporary run directory and checks what it leaves on disk, in the
 * window and in the recorded messages. Together the failure tests pin the order of its steps: the
 * check for another copy, the folders, the report library, the database, then the default
 * settings. A failed step shows one message, ends the program and leaves the later steps undone.
 * After a successful run, finishStartupAfterShow starts the timers and the sound. Tests steer the
 * sequence through files, stored settings and the single-instance hook.
 */
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "datastore/SettingsKeys.h"
#include "platform/SingleInstance.h"
#include "support/Seams.h"
#include "support/WaitFor.h"
#include "ui/AfterFirstPaint.h"
#include "app/ProgramValues.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace qarn {
namespace {

// A run directory that holds only what is installed beside the program: the report library.
class StartupTest : public ::testing::Test {
protected:
    // An empty library file is enough for the sequence to go on. The hook reads anotherCopyRuns
    // when it is called, not here, so a test can still set the flag in its body.
    void SetUp() override {
        resetProgramValues(runDir.path());
        QFile library(runDir.filePath(QStringLiteral("libQuorvane.so")));
        ASSERT_TRUE(library.open(QIODevice::WriteOnly));
        setSingleInstanceForTesting([this](const QString&) { return !anotherCopyRuns; });
    }
    void TearDown() override {
        // The hook captures this, so it is taken out before the fixture is destroyed.
        setSingleInstanceForTesting(nullptr);
        resetProgramValues(QString());
    }

    bool dataDirectoryExists() const { return QFileInfo(runDir.filePath(QStringLiteral("sqlite"))).isDir(); }
    QString databasePath() const { return runDir.filePath(QStringLiteral("sqlite/qarn_Case_data.db")); }

    QTemporaryDir runDir;
    test::Seams seams;
    bool anotherCopyRuns = false;
};

TEST_F(StartupTest, FirstStartMakesFoldersDatabaseAndSettingsWithBothFuzzyItemsUnchecked) {
    MainWindow window{program()};
    ASSERT_TRUE(runStartupSequence(window));
    EXPECT_FALSE(seams.programEndCode.has_value());
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.messageTexts().join(QLatin1Char('|')).toStdString();

    EXPECT_TRUE(dataDirectoryExists());
    EXPECT_TRUE(QFileInfo(runDir.filePath(QStringLiteral("资源数据"))).isDir());
    EXPECT_TRUE(QFileInfo::exists(databasePath()));
    EXPECT_TRUE(program().database.isOpen());
    EXPECT_TRUE(program().settings().fileExists());
    EXPECT_FALSE(window.fuzzyNameItem()->isChecked());
    EXPECT_FALSE(window.fuzzyNumberItem()->isChecked());

    EXPECT_EQ(program().programVersion, 4);
    // Timers and the start sound wait until the window has been shown and painted.
    EXPECT_FALSE(window.updateTimer()->isActive());
    EXPECT_FALSE(window.doctorTimer()->isActive());
    EXPECT_TRUE(seams.soundsPlayed.isEmpty());

    finishStartupAfterShow(window);
    EXPECT_EQ(program().hotKeyId, 0);  // no X11 here
    EXPECT_EQ(window.updateTimer()->interval(), 1000);
    EXPECT_TRUE(window.updateTimer()->isActive());
    EXPECT_TRUE(window.doctorTimer()->isActive());
    ASSERT_EQ(seams.soundsPlayed.size(), 1);
    EXPECT_EQ(seams.soundsPlayed[0], runDir.path() + QStringLiteral("/资源数据/音效/启动.WAV"));
}

// A window that counts its paints.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(AfterFirstPaint, TheWorkComesAfterTheFirstPictureOrAfterASecondWithoutOne) {
    PaintCounter shown;
    std::optional<int> paintsBeforeWork;
    // The callback stores the paint count as it stands when the work runs, so a value of at least
    // 1 proves that the picture came first. A plain flag would not show the order.
    afterFirstPaint(shown, [&] { paintsBeforeWork = shown.paints; });
    shown.show();
    EXPECT_FALSE(paintsBeforeWork);
    ASSERT_TRUE(test::waitFor([&] { return paintsBeforeWork.has_value(); }));
    EXPECT_GE(*paintsBeforeWork, 1);

    // Never shown, so never painted: the work still comes, once.
    PaintCounter hidden;
    int runs = 0;
    afterFirstPaint(hidden, [&] { ++runs; });
    ASSERT_TRUE(test::waitFor([&] { return runs > 0; }, 3000));
    EXPECT_EQ(hidden.paints, 0);
    // Showing the window late brings its first paint after the work has already run. The extra
    // processEvents() gives a queued second run the chance to happen before the count is checked.
    hidden.show();
    ASSERT_TRUE(test::waitFor([&] { return hidden.paints > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST_F(StartupTest, FuzzyItemsFollowTheStoredSetting) {
    struct Case {
        const char* stored;
        bool nameItem;
        bool numberItem;
    };
    // "1" checks the name item and "2" the number item. The other stored values, the out-of-range
    // 3 and the empty text among them, leave both unchecked.
    const Case cases[] = {
        {"1", true, false}, {"2", false, true}, {"0", false, false}, {"3", false, false}, {"", false, false}};
    for (const auto& c : cases) {
        // Each case gets new program values on the same directory. The window is built after the
        // reset and destroyed at the end of the pass, so it does not live on into the next reset.
        resetProgramValues(runDir.path());
        // The sequence that makes this folder has not run yet in the first case, so it is made by
        // hand before the setting is written.
        QDir(runDir.filePath(QStringLiteral("资源数据"))).mkpath(QStringLiteral("."));
        Settings settings = program().settings();
        settings.write(settingkeys::otherSection, settingkeys::fuzzySearch, QString::fromUtf8(c.stored));
        MainWindow window{program()};
        ASSERT_TRUE(runStartupSequence(window));
        EXPECT_EQ(window.fuzzyNameItem()->isChecked(), c.nameItem) << c.stored;
        EXPECT_EQ(window.fuzzyNumberItem()->isChecked(), c.numberItem) << c.stored;
    }
}

TEST_F(StartupTest, SecondCopyShowsItsMessageAndEndsBeforeTouchingAnything) {
    anotherCopyRuns = true;
    MainWindow window{program()};
    EXPECT_FALSE(runStartupSequence(window));
    ASSERT_EQ(seams.messages.size(), 1);
    const MessageRequest& box = seams.messages[0];
    EXPECT_EQ(box.text, alreadyRunningMessage());
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("qarn病例管理系统已运行，请勿重复运行。\r\n")));
    EXPECT_EQ(box.title, QStringLiteral("友情提醒:"));
    EXPECT_EQ(box.icon, MessageIcon::Information);
    EXPECT_FALSE(box.foreground);
    // Also fails when no end was requested, since an empty optional does not equal 0.
    EXPECT_EQ(seams.programEndCode, 0);
    EXPECT_FALSE(dataDirectoryExists());
    EXPECT_TRUE(seams.soundsPlayed.isEmpty());
}

TEST_F(StartupTest, MissingReportLibraryEndsTheProgramBeforeTheDatabase) {
    ASSERT_TRUE(QFile::remove(runDir.filePath(QStringLiteral("libQuorvane.so"))));
    MainWindow window{program()};
    EXPECT_FALSE(runStartupSequence(window));
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].text, QStringLiteral("程序缺少libQuorvane.so。\r\n请确保文件存在。"));
    EXPECT_EQ(seams.messages[0].title, QStringLiteral("错误"));
    EXPECT_EQ(seams.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(seams.programEndCode.has_value());
    EXPECT_TRUE(dataDirectoryExists());  // the folders come first
    EXPECT_FALSE(QFileInfo::exists(databasePath()));
}

TEST_F(StartupTest, DatabaseThatCannotBeOpenedEndsWithItsMessageAndStaysUnchanged) {
    QDir().mkpath(runDir.filePath(QStringLiteral("sqlite")));
    // SQLite refuses non-empty text without its header as not a database, whereas it would accept
    // an empty file as a new one.
    const QByteArray damaged("this is not a database, only text that must stay as it is\n");
    {
        QFile file(databasePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    MainWindow window{program()};
    EXPECT_FALSE(runStartupSequence(window));
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].text, QStringLiteral("SQLITE数据库打开/新建失败。"));
    EXPECT_EQ(seams.messages[0].title, QStringLiteral("错误"));
    EXPECT_EQ(seams.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(seams.programEndCode.has_value());
    QFile file(databasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
    EXPECT_FALSE(program().settings().fileExists());  // the defaults come after the database
}

// A killed backup leaves its temporary archive behind; the start removes it, but not one that a
// running backup holds locked.
TEST_F(StartupTest, TemporaryArchivesOfKilledBackupsAreRemovedAtTheStart) {
    const QString backups = runDir.filePath(QStringLiteral("备份"));
    ASSERT_TRUE(QDir().mkpath(backups));
    ASSERT_TRUE(QDir().mkpath(runDir.filePath(QStringLiteral("资源数据"))));
    // Names the folder that holds the leftover archives, so it has to be stored before the
    // sequence runs.
    ASSERT_TRUE(program().settings().write(settingkeys::databaseSection, settingkeys::backupFolder, backups));
    const QString abandoned = backups + QStringLiteral("/.qarn-archive-1a2b.tmp");
    const QString written = backups + QStringLiteral("/.qarn-archive-3c4d.tmp");
    // Both files get the same content and the same name pattern, so the lock taken below is what
    // makes the sequence treat them differently.
    for (const QString& path : {abandoned, written}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PK");
    }
    // A flock lock belongs to the open file, not to the process, so it also stands against an
    // attempt made through a separate open in this same process. It lasts until the descriptor is
    // closed, which is why the close comes after the checks.
    const int held = ::open(QFile::encodeName(written).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    MainWindow window{program()};
    ASSERT_TRUE(runStartupSequence(window));
    EXPECT_FALSE(QFileInfo::exists(abandoned));
    EXPECT_TRUE(QFileInfo::exists(written));
    ::close(held);
}

}  // namespace
}  // namespace qarn
