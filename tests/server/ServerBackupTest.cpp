#include "records/RecordEvents.h"
#include "server/PgConnection.h"
#include "server/PgRecordStore.h"
#include "server/ServerBackup.h"
#include "server/ServerRecords.h"
#include "server/ServerSchema.h"
#include "support/SamplePatient.h"
#include "support/ServerDatabase.h"
#include "support/WaitFor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>
#include <vector>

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

    static void addPatient(PgConnection& connection, const QString& number, const QString& name = {}) {
        Patient patient = test::samplePatient();
        patient.medicalRecordId = number;
        if (!name.isEmpty()) patient.name = name;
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
    // The workstation's connection went with the old database; its next statement reconnects by
    // itself and reaches the restored one.
    const auto found = server::findPatient(*workstation, QStringLiteral("R2"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->patient.address, QStringLiteral("路\t1号\n二楼\\"));
    // New rows continue the change numbers and keys where the archive left them.
    addPatient(*workstation, QStringLiteral("R4"));
    EXPECT_EQ(patients(), 3);
}

QString numberOf(RecordStore& store, std::int64_t key) {
    const std::optional<PatientRow> row = store.patientRowReader()(key);
    return row ? row->medicalRecordId : QStringLiteral("gone");
}

// The case-record numbers of a workstation's list and of its fuzzy search for a text.
QStringList listed(RecordStore& store) {
    QStringList numbers;
    int next = 1;
    const auto page = store.nextPatientPage(next);
    for (std::int64_t key : page.valueOr({}).rowids) numbers << numberOf(store, key);
    return numbers;
}

QStringList found(RecordStore& store, const QString& text) {
    QStringList numbers;
    const auto rows = store.searchPatients(text, PatientSearchMode::NameOrPhone);
    for (std::int64_t key : rows.valueOr({}).rowids) numbers << numberOf(store, key);
    return numbers;
}

// Workstation A restores an archive; workstation B, with its list and search index read before,
// notices by itself and reads everything again, and later changes reach it as before.
TEST_F(ServerBackupTest, RestoreOnOneWorkstationIsSeenByTheOthers) {
    auto workstationA = database.connect();
    addPatient(*workstationA, QStringLiteral("ARCH"), QStringLiteral("存档病人"));
    ASSERT_TRUE(dumpServerDatabase(database.address(), archive).ok);
    ASSERT_TRUE(workstationA->run("DELETE FROM patient_info WHERE medical_record_id = 'ARCH'"));
    addPatient(*workstationA, QStringLiteral("BEFORE"), QStringLiteral("恢复前病人"));

    RecordEvents events;
    int patientsReloaded = 0;
    QObject::connect(&events, &RecordEvents::patientsChanged, [&] { ++patientsReloaded; });
    PgRecordStore workstationB(database.connect(), &events);
    ASSERT_TRUE(workstationB.createMissingTables());
    ASSERT_TRUE(test::waitFor([&] { return workstationB.prepareFuzzySearchStep(15); }, 20000));
    EXPECT_EQ(listed(workstationB), (QStringList{"R1", "R2", "BEFORE"}));
    EXPECT_EQ(found(workstationB, QStringLiteral("恢复前")), QStringList{"BEFORE"});

    const ServerBackupResult restored = restoreServerDatabase(database.address(), archive);
    ASSERT_TRUE(restored.ok) << restored.error.toStdString();
    // B's change watcher reconnects within a second, and the store finds other records.
    ASSERT_TRUE(test::waitFor([&] { return patientsReloaded > 0; }, 5000));
    EXPECT_EQ(listed(workstationB), (QStringList{"R1", "R2", "ARCH"}));
    EXPECT_EQ(found(workstationB, QStringLiteral("恢复前")), QStringList());
    EXPECT_EQ(found(workstationB, QStringLiteral("存档")), QStringList{"ARCH"});

    // A patient added after the restore is numbered past everything B saw, and B catches up with it.
    ASSERT_TRUE(workstationA->reconnect());
    addPatient(*workstationA, QStringLiteral("AFTER"), QStringLiteral("恢复后病人"));
    patientsReloaded = 0;
    ASSERT_TRUE(test::waitFor([&] { return patientsReloaded > 0; }, 5000));
    ASSERT_TRUE(test::waitFor([&] { return workstationB.prepareFuzzySearchStep(15); }, 20000));
    EXPECT_EQ(found(workstationB, QStringLiteral("恢复后")), QStringList{"AFTER"});
    EXPECT_EQ(listed(workstationB), (QStringList{"R1", "R2", "ARCH", "AFTER"}));
}

// Workstations keep connecting while a restore runs, as a clinic's do when one of them restores:
// the swap must not find the database in use again just after it ended every connection.
TEST_F(ServerBackupTest, RestoreSwapsWhileWorkstationsKeepConnecting) {
    ASSERT_TRUE(dumpServerDatabase(database.address(), archive).ok);
    auto workstation = database.connect();
    addPatient(*workstation, QStringLiteral("R3"));
    std::atomic<bool> stopping{false};
    std::atomic<int> connections{0};
    std::vector<std::thread> workstations;
    for (int i = 0; i < 3; ++i) {
        // Each holds its newest connections, so that one is always on its way in.
        workstations.emplace_back([&] {
            std::deque<PgConnection> held;
            while (!stopping) {
                if (held.emplace_back().open(database.address())) ++connections;
                if (held.size() > 10) held.pop_front();
                QThread::msleep(3);
            }
        });
    }
    ASSERT_TRUE(test::waitFor([&] { return connections > 3; }, 5000));
    const ServerBackupResult restored = restoreServerDatabase(database.address(), archive);
    stopping = true;
    for (std::thread& thread : workstations) thread.join();
    ASSERT_TRUE(restored.ok) << restored.error.toStdString();
    EXPECT_EQ(patients(), 2);
}

// A restore killed during its swap leaves the clinic's database closed, or set aside under another
// name, with databases beside it. The next start puts it back, unless a restore is under way.
TEST_F(ServerBackupTest, InterruptedSwapIsPutRightUnlessARestoreIsUnderWay) {
    const ServerAddress address = database.address();
    const QString name = address.database;
    ServerAddress maintenanceAddress = address;
    maintenanceAddress.database = QStringLiteral("postgres");
    PgConnection admin;
    ASSERT_TRUE(admin.open(maintenanceAddress)) << admin.lastError().toStdString();
    const auto run = [&admin](const QString& sql) {
        EXPECT_TRUE(admin.run(sql.toUtf8().constData())) << admin.lastError().toStdString();
    };
    const auto databases = [&admin, &name] {
        const PgResult found = admin.exec(
            "SELECT datname || ':' || datallowconn FROM pg_database WHERE starts_with(datname::text, $1) ORDER BY 1",
            PgParams().add(name));
        QStringList names;
        for (int row = 0; row < found.rows(); ++row) names << found.text(row, 0);
        return names;
    };
    const struct {
        const char* state;
        std::function<void()> interrupt;
    } cases[] = {
        {"closed, its restored copy beside it",
         [&] {
             run(QStringLiteral("CREATE DATABASE %1_restore_0000abcd").arg(name));
             run(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false").arg(name));
         }},
        {"set aside",
         [&] {
             run(QStringLiteral("CREATE DATABASE %1_restore_0000abcd").arg(name));
             run(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false").arg(name));
             run(QStringLiteral("ALTER DATABASE %1 RENAME TO %1_replaced_0000beef").arg(name));
         }},
        {"swapped, the old records not yet dropped",
         [&] { run(QStringLiteral("CREATE DATABASE %1_replaced_0000beef").arg(name)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        c.interrupt();
        // Another workstation's restore holds the lock: nothing is touched.
        PgConnection restoring;
        ASSERT_TRUE(restoring.open(maintenanceAddress));
        ASSERT_TRUE(restoring.run("SELECT pg_advisory_lock(x'71617273'::integer, hashtext($1))", PgParams().add(name)));
        const QStringList during = databases();
        EXPECT_FALSE(repairInterruptedServerRestore(address));
        EXPECT_EQ(databases(), during);
        restoring.close();

        repairInterruptedServerRestore(address);
        EXPECT_EQ(databases(), QStringList{name + QStringLiteral(":true")});
        EXPECT_EQ(patients(), 2);
    }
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
