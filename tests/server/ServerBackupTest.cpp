#include "server/PgConnection.h"
#include "server/ServerBackup.h"
#include "server/ServerRecords.h"
#include "server/ServerSchema.h"
#include "support/SamplePatient.h"
#include "support/ServerDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qarn {
namespace {

class ServerBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(database.ready()) << database.error().toStdString();
        auto connection = database.connect();
        ASSERT_EQ(createServerSchema(*connection), QString());
        addPatient(*connection, QStringLiteral("R1"));
        addPatient(*connection, QStringLiteral("R2"));
        archive = serverArchiveFilePath(folder.path(), QStringLiteral("2024年3月5日14时30分15秒"));
    }

    static void addPatient(PgConnection& connection, const QString& number) {
        Patient patient = test::samplePatient();
        patient.medicalRecordId = number;
        patient.address = QStringLiteral("路\t1号\n二楼\\");
        CaseRecord visit = test::sampleVisit();
        visit.medicalRecordId = number;
        ASSERT_TRUE(server::addPatientWithFirstCase(connection, patient, visit));
    }

    std::int64_t patients() {
        auto connection = database.connect();
        return server::countRows(*connection, QStringLiteral("patient_info")).value_or(-1);
    }

    test::ServerDatabase database;
    QTemporaryDir folder;
    QString archive;
};

TEST_F(ServerBackupTest, RestoreBringsBackTheDumpedRecordsAndTheWorkstationsReconnect) {
    EXPECT_TRUE(archive.endsWith(QStringLiteral("/qarn病例管理数据2024年3月5日14时30分15秒.dump")));
    ASSERT_TRUE(dumpServerDatabase(database.address(), archive).ok);
    QString error;
    const auto counts = archiveRowCounts(archive, error);
    EXPECT_EQ(counts.at(QStringLiteral("patient_info")), 2);
    EXPECT_EQ(counts.at(QStringLiteral("cases")), 2);

    auto workstation = database.connect();
    addPatient(*workstation, QStringLiteral("R3"));
    ASSERT_EQ(patients(), 3);

    const ServerBackupResult restored = restoreServerDatabase(database.address(), archive);
    ASSERT_TRUE(restored.ok) << restored.error.toStdString();
    EXPECT_EQ(patients(), 2);
    // The workstation's connection went with the old database; a reconnect reaches the restored one.
    EXPECT_FALSE(workstation->run("SELECT 1"));
    ASSERT_TRUE(workstation->reconnect());
    const auto found = server::findPatient(*workstation, QStringLiteral("R2"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->patient.address, QStringLiteral("路\t1号\n二楼\\"));
    // New rows continue the change numbers and keys where the archive left them.
    addPatient(*workstation, QStringLiteral("R4"));
    EXPECT_EQ(patients(), 3);
}

TEST_F(ServerBackupTest, DamagedArchiveLeavesTheDatabaseAsItWas) {
    ASSERT_TRUE(dumpServerDatabase(database.address(), archive).ok);
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    auto workstation = database.connect();
    addPatient(*workstation, QStringLiteral("R3"));

    EXPECT_FALSE(restoreServerDatabase(database.address(), archive).ok);
    EXPECT_EQ(patients(), 3);
    EXPECT_TRUE(workstation->run("SELECT 1"));
}

TEST_F(ServerBackupTest, UnreachableServerLeavesNoArchive) {
    ServerAddress wrong = database.address();
    wrong.database = QStringLiteral("no_such_database");
    const ServerBackupResult result = dumpServerDatabase(wrong, archive);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QStringLiteral("no_such_database")));
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_FALSE(QFile::exists(archive + QStringLiteral(".part")));
}

}  // namespace
}  // namespace qarn
