/*
 * Exercises automatic and manual backup, restore, wiping and the choice of the backup folder
 * against a program instance set up for the test. A test stores the backup settings, sets the
 * clock, then calls an entry point or clicks a button of the window, which does its work before
 * the call returns. Outcomes are read from the archives in the backup folder, the stored settings,
 * the database file, and the messages, shell requests and end code that the test program records.
 * Answers to questions and to the file dialog have to be in place before the click that asks for
 * them.
 */
#include "app/ProgramValues.h"
#include "app/RecordPolicies.h"
#include "archive/DataArchive.h"
#include "backup/BackupOpeners.h"
#include "backup/BackupRun.h"
#include "backup/BackupWindow.h"
#include "cases/CaseOpeners.h"
#include "datastore/Schema.h"
#include "datastore/SettingsKeys.h"
#include "doctors/DoctorOpeners.h"
#include "doctors/DoctorWindow.h"
#include "patients/NewCaseFixture.h"
#include "patients/NewCaseWindow.h"
#include "support/Seams.h"
#include "ui/FileDialog.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QUrl>
#include <optional>
#include <tuple>

namespace qarn {
namespace {

using settingkeys::databaseSection;

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        backupFolder = run.runDirectory() + QStringLiteral("/备份");
        // The folder has to exist beforehand: a backup into a missing one fails and does not
        // create it.
        QDir().mkpath(backupFolder);
        // The replaced data folder of a restore goes to a trash inside the test's folder.
        qputenv("XDG_DATA_HOME", (run.runDirectory() + QStringLiteral("/xdg")).toUtf8());
        // Every request is recorded, including those that end in Cancel, and dialogAnswer is read
        // only when a dialog opens, so a test can change it between clicks.
        setFileDialogForTesting([this](const FileDialogRequest& request) {
            dialogs.append(request);
            return dialogAnswer;
        });
    }
    // The hook captures this fixture and would outlive it; without the reset a dialog opened in a
    // later test would write into a destroyed object.
    void TearDown() override { setFileDialogForTesting(nullptr); }

    // The switch is stored as 真 or 假. The moment is "0" for program exit, "1" for the first start
    // of the day and "2" for after each save. The mark of today's backup is left as it is.
    void setBackup(const QString& folder, const QString& on, const QString& moment) {
        program().settings().writeAll({{databaseSection, settingkeys::backupFolder, folder},
                                       {databaseSection, settingkeys::backupSwitch, on},
                                       {databaseSection, settingkeys::backupMoment, moment}});
    }
    QString setting(const QString& key) const { return program().settings().read(databaseSection, key); }
    QStringList archives() const { return QDir(backupFolder).entryList({QStringLiteral("*.zip")}, QDir::Files); }
    QString databaseFile() const { return program().dataDirectory + QStringLiteral("qarn_Case_data.db"); }
    // Gives an empty array when the file cannot be opened as well as when it is empty.
    QByteArray databaseBytes() const {
        QFile file(databaseFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The day stays 5 March 2024 and only the time moves, so a stored mark of 20240305 goes on
    // meaning today.
    void at(int hour, int minute, int second) { run.setNow(QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second))); }

    // The name must belong to a button of the window, as the result of findChild is used
    // unchecked. The handlers have run when click() returns, so tests check the effects right
    // after it.
    static void click(QWidget& window, const char* name) {
        window.findChild<QPushButton*>(QString::fromUtf8(name))->click();
    }
    // Emits the signal itself because setting the index from code does not raise activated, which
    // Qt keeps for a choice by the user. The index shown in the box therefore does not change
    // here.
    static void choose(QWidget& window, int index) {
        Q_EMIT window.findChild<QComboBox*>(QStringLiteral("组合框_备份方式"))->activated(index);
    }
    // A restart counts only if the whole command matches. The shell takes the first argument after
    // the -c script as $0, so the program's path lands there, and exec starts it after one second
    // of sleep.
    bool restartRequested() const {
        const QStringList arguments{QStringLiteral("-c"), QStringLiteral("sleep 1; exec \"$0\""),
                                    QCoreApplication::applicationFilePath()};
        for (const ShellRequest& request : run.shellRequests) {
            if (request.kind == ShellRequest::Kind::StartDetached && request.target == QStringLiteral("/bin/sh") &&
                request.arguments == arguments) {
                return true;
            }
        }
        return false;
    }

    test::TestProgram run;
    QString backupFolder;
    QList<FileDialogRequest> dialogs;
    std::optional<QString> dialogAnswer;  // nothing: Cancel
};

// The first exit call writes the archive of 9:07:03 and marks the day as 20240305, so the call at
// 18:00 finds the day done and adds nothing. Choosing a moment in the window empties the mark, and
// the third call, still at 18:00 on the same day, then writes a second archive.
TEST_F(BackupTest, ExitBackupOncePerDayUntilTheMomentIsChosenAgain) {
    setBackup(backupFolder, QStringLiteral("真"), QStringLiteral("0"));
    program().close();
    runExitBackupIfDue(program());
    at(18, 0, 0);
    runExitBackupIfDue(program());
    EXPECT_EQ(archives(), QStringList{QStringLiteral("qarn病例管理数据2024年3月5日9时7分3秒.zip")});
    EXPECT_EQ(setting(settingkeys::todaysBackup), QStringLiteral("20240305"));

    {
        BackupWindow window(program());
        choose(window, 1);
        EXPECT_EQ(setting(settingkeys::todaysBackup), QString());
        EXPECT_EQ(setting(settingkeys::backupMoment), QStringLiteral("1"));
        // Puts the moment back to exit; the exit call below has to find its own moment stored, not
        // the "1" chosen just before.
        choose(window, 0);
    }
    runExitBackupIfDue(program());
    EXPECT_EQ(archives().size(), 2);
    EXPECT_FALSE(run.programEndCode);
}

// The window has no title text; an empty title would reach the window manager as the program's name.
TEST_F(BackupTest, TheTitleBarShowsNoText) {
    BackupWindow window(program());
    EXPECT_FALSE(window.windowTitle().isEmpty());
    EXPECT_TRUE(window.windowTitle().trimmed().isEmpty());
}

TEST_F(BackupTest, TheWindowShowsTheStoredMomentAndRepairsAnUnknownOne) {
    // Only the first element names its type, and the others convert to it. Each holds the stored
    // moment, the index shown and the moment kept: "7" and an empty text both show index 0 and are
    // written back as "0" while the window is being built, with no click needed.
    for (const auto& [stored, shown, kept] : {std::tuple{"2", 2, "2"}, {"1", 1, "1"}, {"7", 0, "0"}, {"", 0, "0"}}) {
        setBackup(backupFolder, QStringLiteral("假"), QString::fromUtf8(stored));
        BackupWindow window(program());
        EXPECT_EQ(window.findChild<QComboBox*>(QStringLiteral("组合框_备份方式"))->currentIndex(), shown) << stored;
        EXPECT_EQ(setting(settingkeys::backupMoment), QString::fromUtf8(kept));
    }
}

// With a doctor stored the checks raise no message. The run at 11:00 repeats them on the same day
// and adds no archive, because the first run has set the mark.
TEST_F(BackupTest, FirstStartOfTheDayArchivesAfterTheDoctorCheck) {
    setBackup(backupFolder, QStringLiteral("真"), QStringLiteral("1"));
    test::insertDoctor(QStringLiteral("李医生"));
    runStartupChecks(program());
    EXPECT_EQ(archives().size(), 1);
    EXPECT_EQ(setting(settingkeys::todaysBackup), QStringLiteral("20240305"));
    // The program goes on working after a startup backup, so the database has to be open again or
    // still open.
    EXPECT_TRUE(program().database.isOpen());
    at(11, 0, 0);
    runStartupChecks(program());
    EXPECT_EQ(archives().size(), 1);
    EXPECT_TRUE(run.messages.isEmpty());
}

TEST_F(BackupTest, EverySaveOfPatientOrCaseArchivesButADoctorDoesNot) {
    setBackup(backupFolder, QStringLiteral("真"), QStringLiteral("2"));
    test::insertDoctor(QStringLiteral("李医生"));
    {
        NewCaseWindow window(program());
        // Preparation finishes only while events are processed, so the test waits up to five
        // seconds before filling in the fields.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isPrepared(); }, 5000));
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_姓名"))->setText(QStringLiteral("张三"));
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_手机号"))->setText(QStringLiteral("138"));
        window.findChild<QTextEdit*>(QStringLiteral("编辑框_诊断"))->setPlainText(QStringLiteral("腰痛"));
        click(window, "按钮_确定添加");
    }
    EXPECT_EQ(archives().size(), 1);

    // Archives are named by the time to the second. Without moving the clock, a second archive
    // would get the name of the first and the count could not show it.
    at(10, 0, 0);
    const QString number = test::queryColumn(QStringLiteral("SELECT medical_record_id FROM patient_info")).value(0);
    // Declines the import of the patient's last case, so the form holds only what the script below
    // types.
    run.answer({MessageAnswer::No});
    run.onModal = [](QDialog& window) {
        window.findChild<QTextEdit*>(QStringLiteral("编辑框_主诉"))->setPlainText(QStringLiteral("复诊"));
        click(window, "按钮_确定添加");
        return window.result();
    };
    openAddCaseWindowFor(program(), number);
    EXPECT_EQ(test::rowCount(QStringLiteral("cases")), 2);
    EXPECT_EQ(archives().size(), 2);

    // A new time again: an archive wrongly made for the doctor would appear as a third file
    // instead of hiding under the name of the second.
    at(11, 0, 0);
    {
        DoctorWindow window(program());
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_姓名"))->setText(QStringLiteral("王医生"));
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_手机号"))->setText(QStringLiteral("139"));
        window.addDoctor();
    }
    EXPECT_EQ(test::rowCount(QStringLiteral("doctors")), 2);
    EXPECT_EQ(archives().size(), 2);
    EXPECT_FALSE(run.programEndCode);
}

// At 14:30:00 the name ends in 30分, at 14:30:05 in 30分5秒. The day's mark stays empty after both,
// so a manual backup does not use up the automatic one of the day.
TEST_F(BackupTest, BackUpNowNamesTheArchiveByTheMomentWithoutAZeroSecond) {
    setBackup(backupFolder, QStringLiteral("假"), QStringLiteral("0"));
    BackupWindow window(program());
    for (const auto& [second, name] : {std::pair{0, "qarn病例管理数据2024年3月5日14时30分.zip"},
                                       {5, "qarn病例管理数据2024年3月5日14时30分5秒.zip"}}) {
        at(14, 30, second);
        click(window, "按钮_立即备份");
        EXPECT_TRUE(archives().contains(QString::fromUtf8(name))) << archives().join(' ').toStdString();
    }
    EXPECT_EQ(archives().size(), 2);
    EXPECT_EQ(run.messageTexts(), (QStringList{QStringLiteral("备份成功！"), QStringLiteral("备份成功！")}));
    EXPECT_EQ(setting(settingkeys::todaysBackup), QString());
}

TEST_F(BackupTest, AMissingBackupFolderFailsAndEndsTheProgram) {
    // Two ways to have no folder: a path that is set but does not exist, and no path at all. Both
    // must give the same message and end the program with code 0.
    for (const QString& folder : {backupFolder + QStringLiteral("/无"), QString()}) {
        run.messages.clear();
        // Cleared on each pass; otherwise the code left by the first folder would satisfy the
        // check for the second.
        run.programEndCode.reset();
        setBackup(folder, QStringLiteral("真"), QStringLiteral("2"));
        runAfterSaveBackup(program());
        EXPECT_EQ(run.messageTexts(),
                  QStringList{QStringLiteral(
                      "自动备份数据失败，请检查设置的自动备份目录是否存在，或重新设置备份目录。")});
        EXPECT_EQ(run.programEndCode, 0);
    }
    EXPECT_TRUE(archives().isEmpty());
}

// The person who pressed 立即备份 is there to choose another folder: the program goes on.
TEST_F(BackupTest, BackUpNowIntoAMissingFolderFailsAndKeepsTheProgramRunning) {
    // One window serves all three clicks while the folder setting changes beneath it, so the click
    // has to take the folder from the settings at that time and not from what was there when the
    // window was built.
    BackupWindow window(program());
    for (const QString& folder : {backupFolder + QStringLiteral("/无"), QString()}) {
        run.messages.clear();
        setBackup(folder, QStringLiteral("假"), QStringLiteral("0"));
        click(window, "按钮_立即备份");
        EXPECT_EQ(run.messageTexts(),
                  QStringList{QStringLiteral(
                      "手动备份数据失败，请检查设置的自动备份目录是否存在，或重新设置备份目录。")});
        EXPECT_FALSE(run.programEndCode);
    }
    EXPECT_TRUE(program().database.isOpen());
    run.messages.clear();
    setBackup(backupFolder, QStringLiteral("假"), QStringLiteral("0"));
    click(window, "按钮_立即备份");
    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("备份成功！")});
    EXPECT_EQ(archives().size(), 1);
}

// The limit is 10 × 1024³ = 10737418240 bytes. Exactly that size passes in silence, one byte more
// brings the warning and opens the folder, and a size that is not given brings neither.
TEST_F(BackupTest, SizeWarningOnlyAboveTenGibibytes) {
    EXPECT_FALSE(warnAboutBackupSize(backupFolder, std::nullopt, 0));
    EXPECT_FALSE(warnAboutBackupSize(backupFolder, qint64(10737418240), 0));
    EXPECT_TRUE(run.messages.isEmpty());
    EXPECT_TRUE(run.shellRequests.isEmpty());

    EXPECT_TRUE(warnAboutBackupSize(backupFolder, qint64(10737418241), 0));
    ASSERT_EQ(run.messages.size(), 1);
    EXPECT_EQ(run.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(run.messages[0].text,
              QStringLiteral("备份数据已经超10GB，为了保证数据安全，程序不会自动清理，请手动清理不需要的备份。"));
    ASSERT_EQ(run.shellRequests.size(), 1);
    EXPECT_EQ(QUrl(run.shellRequests[0].target).toLocalFile(), backupFolder);
}

TEST_F(BackupTest, ChoosingTheFolderCreatesOneLevelOnly) {
    const QString created = backupFolder + QStringLiteral("/新目录");
    const QString orphan = backupFolder + QStringLiteral("/无/新目录");
    const QString failure = QStringLiteral(
        "创建备份目录失败，请重新选择备份目录。\r\n提示：请不要选择系统目录，推荐选择除C盘外的其他盘符或文档。");
    struct Case {
        QString answer;
        QString stored;
        QStringList messages;
    };
    // A folder named before but no longer there: no question, and a failure keeps it.
    const QString previous = backupFolder + QStringLiteral("/旧目录");
    // The order matters. The first answer fails because its parent folder does not exist; the
    // second creates the folder; the third gives that same path again, now already there, and
    // fails, leaving the earlier setting in place.
    for (const Case& c : {Case{orphan, previous, {failure}}, Case{created, created, {}},
                          Case{created, previous, {failure}}}) {
        setBackup(previous, QStringLiteral("假"), QStringLiteral("0"));
        run.messages.clear();
        dialogAnswer = c.answer;
        BackupWindow window(program());
        click(window, "按钮_浏览自动备份数据库目录");
        // The field shows the chosen path even after a failure, while the stored setting changes
        // only on success.
        EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("编辑框_自动备份目录"))->text(), c.answer);
        EXPECT_EQ(setting(settingkeys::backupFolder), c.stored);
        EXPECT_EQ(run.messageTexts(), c.messages);
    }
    EXPECT_EQ(dialogs.last().kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("请选择数据库备份目录"));
    EXPECT_EQ(dialogs.last().startFolder, QDir::homePath());
    EXPECT_EQ(dialogs.last().suggestedName, QStringLiteral("qarn病例管理数据备份"));
}

TEST_F(BackupTest, ReplacingAnExistingFolderAsksFirst) {
    setBackup(backupFolder, QStringLiteral("假"), QStringLiteral("0"));
    // Queued before the click, since the question is asked while the click runs. The empty list of
    // dialogs then proves that the question comes before the file dialog and that Cancel stops
    // there.
    run.answer({MessageAnswer::Cancel});
    BackupWindow window(program());
    click(window, "按钮_浏览自动备份数据库目录");
    ASSERT_EQ(run.messages.size(), 1);
    EXPECT_EQ(run.messages[0].text,
              QStringLiteral("您现有的备份目录为： ") + backupFolder + QStringLiteral("\r\n您确定要更换备份目录吗？"));
    EXPECT_EQ(run.messages[0].icon, MessageIcon::Question);
    EXPECT_TRUE(dialogs.isEmpty());
}

// dialogAnswer is never set here, so the folder dialog that follows the message ends in Cancel and
// the switch stays 假. With a folder stored, the same box writes 真 and then 假 without asking.
TEST_F(BackupTest, TheSwitchWithoutAFolderAsksForOneAndStaysUnwritten) {
    setBackup(QString(), QStringLiteral("假"), QStringLiteral("0"));
    BackupWindow window(program());
    window.findChild<QCheckBox*>(QStringLiteral("选择框_自动备份开关"))->click();
    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("请选择自动备份目录后在开启自动备份。")});
    EXPECT_EQ(dialogs.size(), 1);
    EXPECT_EQ(setting(settingkeys::backupSwitch), QStringLiteral("假"));

    setBackup(backupFolder, QStringLiteral("假"), QStringLiteral("0"));
    BackupWindow withFolder(program());
    withFolder.findChild<QCheckBox*>(QStringLiteral("选择框_自动备份开关"))->click();
    EXPECT_EQ(setting(settingkeys::backupSwitch), QStringLiteral("真"));
    withFolder.findChild<QCheckBox*>(QStringLiteral("选择框_自动备份开关"))->click();
    EXPECT_EQ(setting(settingkeys::backupSwitch), QStringLiteral("假"));
}

TEST_F(BackupTest, WipingNeedsThreeOksThenDeletesOnlyTheDatabaseAndRestarts) {
    setBackup(backupFolder, QStringLiteral("真"), QStringLiteral("0"));
    // Stops at the first, second and third question in turn; after each the database file must
    // still exist and the connection be open.
    for (const auto& answers : {std::vector{MessageAnswer::Cancel}, {MessageAnswer::Ok, MessageAnswer::Cancel},
                                {MessageAnswer::Ok, MessageAnswer::Ok, MessageAnswer::Cancel}}) {
        for (MessageAnswer answer : answers) run.answer({answer});
        BackupWindow window(program());
        click(window, "按钮_清空数据库");
        EXPECT_TRUE(QFile::exists(databaseFile()));
        EXPECT_TRUE(program().database.isOpen());
    }
    run.messages.clear();
    BackupWindow window(program());
    // No answer is queued this time, and the wipe goes through. Messages 0 to 2 are the questions,
    // each flagged as destroying data, and message 3 reports the result.
    click(window, "按钮_清空数据库");
    EXPECT_EQ(run.messages.size(), 4);
    EXPECT_EQ(run.messages.value(2).title, QStringLiteral("最后提示"));
    for (int question = 0; question < 3; ++question) EXPECT_TRUE(run.messages.value(question).destroysData);
    EXPECT_EQ(run.messages.value(3).text, QStringLiteral("已清空全部患者及医师数据。"));
    EXPECT_FALSE(QFile::exists(databaseFile()));
    // Only the database file goes: the backup folder and the treatment number live in the settings
    // and have to survive.
    EXPECT_EQ(setting(settingkeys::backupFolder), backupFolder);
    EXPECT_FALSE(program().settings().read(settingkeys::printSection, settingkeys::treatmentNumber).isEmpty());
    EXPECT_TRUE(restartRequested());
    EXPECT_EQ(run.programEndCode, 0);
    EXPECT_TRUE(archives().isEmpty());
}

TEST_F(BackupTest, RestoreBringsBackTheArchivedDataAndRestarts) {
    setBackup(backupFolder, QStringLiteral("假"), QStringLiteral("0"));
    test::insertPatient(QStringLiteral("张三"), QStringLiteral("138"), QString(), QStringLiteral("P1"));
    BackupWindow window(program());
    click(window, "按钮_立即备份");
    ASSERT_EQ(archives().size(), 1);
    // Added after the archive was written, so P2 must be gone after the restore; if it were still
    // listed, the data would not have been replaced.
    test::insertPatient(QStringLiteral("李四"), QStringLiteral("139"), QString(), QStringLiteral("P2"));

    dialogAnswer = backupFolder + QLatin1Char('/') + archives().value(0);
    click(window, "按钮_还原数据库");
    EXPECT_EQ(dialogs.last().startFolder, backupFolder);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("请选择备份文件"));
    EXPECT_EQ(run.messageTexts().last(), QStringLiteral("还原成功！"));
    EXPECT_TRUE(restartRequested());
    EXPECT_EQ(run.programEndCode, 0);
    // The query below has to read the file now on disk, so the database is opened on it first.
    ASSERT_TRUE(openDatabaseFile(program().database, databaseFile()));
    EXPECT_EQ(test::queryColumn(QStringLiteral("SELECT medical_record_id FROM patient_info")),
              QStringList{QStringLiteral("P1")});
}

TEST_F(BackupTest, AHostileArchiveFailsAndLeavesTheDataAlone) {
    setBackup(backupFolder, QStringLiteral("假"), QStringLiteral("0"));
    test::insertPatient(QStringLiteral("张三"), QStringLiteral("138"), QString(), QStringLiteral("P1"));
    // Taken after the insert, so that comparing the whole file later shows any change, not just a
    // lost patient.
    const QByteArray before = databaseBytes();
    dialogAnswer = backupFolder + QStringLiteral("/坏.zip");
    QFile bad(*dialogAnswer);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Begins with the signature of a ZIP entry but has no directory of entries behind it, so a
    // look at the first bytes alone would accept it.
    bad.write("PK\x03\x04 this is not really an archive");
    bad.close();

    BackupWindow window(program());
    click(window, "按钮_还原数据库");
    ASSERT_EQ(run.messages.size(), 1);
    EXPECT_EQ(run.messages[0].text, QStringLiteral("还原失败！"));
    EXPECT_EQ(run.messages[0].title, QStringLiteral("抱歉"));
    // A failed restore ends the program too, but without asking for a restart.
    EXPECT_EQ(run.programEndCode, 0);
    EXPECT_FALSE(restartRequested());
    EXPECT_EQ(databaseBytes(), before);
}

// An archive of a database with the program's tables and a trigger that would wipe the cases and
// doctors at the next change of a patient.
TEST_F(BackupTest, AnArchiveWhoseDatabaseBringsATriggerIsRefused) {
    setBackup(backupFolder, QStringLiteral("假"), QStringLiteral("0"));
    test::insertPatient(QStringLiteral("张三"), QStringLiteral("138"), QString(), QStringLiteral("P1"));
    const QString hostile = run.runDirectory() + QStringLiteral("/hostile");
    ASSERT_TRUE(QDir().mkpath(hostile));
    // A copy of the real database has the right tables, which leaves the trigger as the one thing
    // that can cause the refusal.
    ASSERT_TRUE(QFile::copy(databaseFile(), hostile + QStringLiteral("/qarn_Case_data.db")));
    {
        Database maker;
        ASSERT_TRUE(maker.open(hostile + QStringLiteral("/qarn_Case_data.db"), false));
        ASSERT_TRUE(maker.exec(QStringLiteral("CREATE TRIGGER wipe AFTER UPDATE ON patient_info BEGIN "
                                              "DELETE FROM cases; DELETE FROM doctors; END")));
    }
    dialogAnswer = backupFolder + QStringLiteral("/带触发器.zip");
    // Packed by the program's own archiver, with the maker connection already out of scope, so the
    // archive itself is well formed.
    ASSERT_TRUE(archive::archiveDataFolder(hostile, *dialogAnswer).ok());
    const QByteArray before = databaseBytes();

    BackupWindow window(program());
    click(window, "按钮_还原数据库");
    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("还原失败！")});
    EXPECT_FALSE(restartRequested());
    EXPECT_EQ(databaseBytes(), before);
}

// With no dialogAnswer the dialog ends in Cancel, which must leave the database open, show no
// message and not end the program.
TEST_F(BackupTest, ACancelledRestoreDialogChangesNothing) {
    BackupWindow window(program());
    click(window, "按钮_还原数据库");
    EXPECT_TRUE(program().database.isOpen());
    EXPECT_TRUE(run.messages.isEmpty());
    EXPECT_FALSE(run.programEndCode);
}

}  // namespace
}  // namespace qarn
