#include "app/ProgramValues.h"
#include "backup/BackupRun.h"
#include "backup/BackupWindow.h"
#include "datastore/SettingsKeys.h"
#include "server/PgRecordStore.h"
#include "support/SamplePatient.h"
#include "support/Seams.h"
#include "support/ServerDatabase.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qarn {
namespace {

// In server mode the backup window's commands and the schedules write the server's archive into
// the backup folder under the local backups' name, and restore from it.
TEST(ServerBackupRunTest, BackupIsAServerArchiveUnderTheUsualNameAndRestoresTheRecords) {
    test::TestProgram testProgram;
    test::ServerDatabase server;
    ASSERT_TRUE(server.ready()) << server.error().toStdString();
    auto connection = std::make_unique<PgConnection>();
    ASSERT_TRUE(connection->open(server.address())) << connection->lastError().toStdString();
    program().useStore(std::make_unique<PgRecordStore>(std::move(connection), &program().events));
    RecordStore& store = program().store();
    ASSERT_TRUE(store.createMissingTables());
    Patient kept = test::samplePatient();
    ASSERT_TRUE(store.addPatientWithFirstCase(kept, test::sampleVisit()).ok());
    QTemporaryDir backups;
    ASSERT_TRUE(program().settings().write(settingkeys::databaseSection, settingkeys::backupFolder, backups.path()));

    ASSERT_TRUE(makeBackupArchive(program(), BackupStart::Manual));
    const QStringList made = QDir(backups.path()).entryList(QDir::Files);
    ASSERT_EQ(made.size(), 1);
    // qarn病例管理数据<yyyyMMddhhmmss>.dump, as the ZIP backups are named but for the ending.
    EXPECT_TRUE(made.front().startsWith(QStringLiteral("qarn病例管理数据"))) << made.front().toStdString();
    EXPECT_TRUE(made.front().endsWith(QStringLiteral(".dump"))) << made.front().toStdString();
    EXPECT_FALSE(made.front().contains(QStringLiteral(".zip")));

    Patient later = test::samplePatient();
    later.medicalRecordId = QStringLiteral("LATER1");
    CaseRecord visit = test::sampleVisit();
    visit.medicalRecordId = later.medicalRecordId;
    ASSERT_TRUE(store.addPatientWithFirstCase(later, visit).ok());
    program().close();
    ASSERT_TRUE(restoreDataFolder(program(), backups.filePath(made.front())));

    PgRecordStore reader(server.connect());
    EXPECT_TRUE(reader.medicalRecordIdExists(kept.medicalRecordId).valueOr(false));
    EXPECT_FALSE(reader.medicalRecordIdExists(QStringLiteral("LATER1")).valueOr(true));
    // A ZIP backup of the local mode is no server archive: refused, the records left alone.
    EXPECT_FALSE(restoreDataFolder(program(), backups.filePath(QStringLiteral("qarn病例管理数据20240101000000.zip"))));
    EXPECT_TRUE(reader.medicalRecordIdExists(kept.medicalRecordId).valueOr(false));
}

// Emptying all data is refused in server mode: the records belong to every workstation, and
// removing the local file would clear nothing on the server.
TEST(ServerBackupRunTest, WipingIsRefusedOnTheServer) {
    test::TestProgram testProgram;
    test::ServerDatabase server;
    ASSERT_TRUE(server.ready()) << server.error().toStdString();
    program().useStore(std::make_unique<PgRecordStore>(server.connect(), &program().events));
    ASSERT_TRUE(program().store().createMissingTables());
    Patient kept = test::samplePatient();
    ASSERT_TRUE(program().store().addPatientWithFirstCase(kept, test::sampleVisit()).ok());

    BackupWindow window(program());
    window.findChild<QPushButton*>(QStringLiteral("按钮_清空数据库"))->click();
    EXPECT_EQ(testProgram.messageTexts(),
              QStringList{QStringLiteral("病例保存在诊所服务器上，由各台电脑共用，不能在本机清空。")});
    EXPECT_FALSE(testProgram.programEndCode);
    EXPECT_TRUE(PgRecordStore(server.connect()).medicalRecordIdExists(kept.medicalRecordId).valueOr(false));
}

}  // namespace
}  // namespace qarn
