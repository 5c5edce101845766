/*
 * Tests against a real PostgreSQL database how changes to the records are read back and how a
 * watcher passes them on. One connection, the writer, plays another workstation: it changes rows,
 * and the test reads the change sets either directly by change number or through the watcher's
 * signal. The watcher is started from the newest number, so what the setup wrote is not reported.
 */
#include "server/ChangeFeed.h"
#include "server/PgConnection.h"
#include "server/ServerRecords.h"
#include "server/ServerSchema.h"
#include "support/SamplePatient.h"
#include "support/ServerDatabase.h"
#include "support/WaitFor.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace qarn {
namespace {

class ChangeFeedTest : public ::testing::Test {
protected:
    // An empty text from createServerSchema means success. A fatal failure here keeps the test
    // body from running, so the body can count on writer.
    void SetUp() override {
        ASSERT_TRUE(database.ready()) << database.error().toStdString();
        writer = database.connect();
        ASSERT_EQ(createServerSchema(*writer), QString());
    }

    // Patient and visit are given the same number, which ties them together.
    std::optional<RowStamp> addPatient(const QString& number) {
        Patient patient = test::samplePatient();
        patient.medicalRecordId = number;
        CaseRecord visit = test::sampleVisit();
        visit.medicalRecordId = number;
        return server::addPatientWithFirstCase(*writer, patient, visit);
    }

    // Declared before writer, so the connection is closed before the database object goes.
    test::ServerDatabase database;
    std::unique_ptr<PgConnection> writer;
};

TEST_F(ChangeFeedTest, ChangesAfterANumberNameWrittenAndDeletedRows) {
    const std::int64_t start = *latestChange(*writer);
    const RowStamp first = *addPatient(QStringLiteral("R1"));
    const RowStamp second = *addPatient(QStringLiteral("R2"));
    const std::int64_t afterAdding = *latestChange(*writer);
    ASSERT_EQ(server::deletePatientWithCases(*writer, first).outcome, EditOutcome::Done);

    const auto all = readChangesSince(*writer, start);
    ASSERT_TRUE(all);
    // R1 was both added and deleted after start and is listed only as deleted; R2 is the one
    // patient row written.
    EXPECT_EQ(all->written.at(QStringLiteral("patient_info")), (std::vector<std::int64_t>{second.id}));
    EXPECT_EQ(all->deleted.at(QStringLiteral("patient_info")), (std::vector<std::int64_t>{first.id}));
    EXPECT_EQ(all->deleted.at(QStringLiteral("cases")).size(), 1u);
    EXPECT_EQ(all->lastChange, *latestChange(*writer));

    const auto later = readChangesSince(*writer, afterAdding);
    // Seen from after the adding, only the deletion is left, so no patient row counts as written.
    EXPECT_FALSE(later->written.count(QStringLiteral("patient_info")));
    EXPECT_TRUE(later->touches(QStringLiteral("cases")));
    // The starting number itself is excluded, so lastChange can be handed straight to the next
    // reading.
    EXPECT_TRUE(readChangesSince(*writer, all->lastChange)->empty());
}

TEST_F(ChangeFeedTest, WatcherHearsAnotherWorkstationWithinASecond) {
    ChangeWatcher watcher(database.connect(), *latestChange(*writer));
    ASSERT_TRUE(watcher.connected());
    std::vector<ChangeSet> heard;
    QObject::connect(&watcher, &ChangeWatcher::changed, [&](const ChangeSet& changes) { heard.push_back(changes); });

    QElapsedTimer timer;
    timer.start();
    const RowStamp added = *addPatient(QStringLiteral("R1"));
    ASSERT_TRUE(test::waitFor([&] { return !heard.empty(); }, 1000));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(heard.back().written.at(QStringLiteral("patient_info")), (std::vector<std::int64_t>{added.id}));
}

TEST_F(ChangeFeedTest, WatcherCatchesUpWhatHappenedWhileItsConnectionWasLost) {
    ChangeWatcher watcher(database.connect(), *latestChange(*writer));
    std::vector<ChangeSet> heard;
    QObject::connect(&watcher, &ChangeWatcher::changed, [&](const ChangeSet& changes) { heard.push_back(changes); });
    bool reconnected = false;
    QObject::connect(&watcher, &ChangeWatcher::connectionChanged, [&](bool up) { reconnected = up; });

    // Dropping the watcher's backend stands in for a broken network; the change made meanwhile
    // sends its notification to nobody.
    ASSERT_TRUE(writer->run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE query LIKE 'LISTEN%' "
                           "AND datname = current_database()"));
    // The loss must be noticed before the row is added, so that the change falls in the gap.
    ASSERT_TRUE(test::waitFor([&] { return !watcher.connected(); }, 3000));
    const RowStamp added = *addPatient(QStringLiteral("R1"));

    // With no notification to wait for, the row is heard only if the watcher reconnects and reads
    // on from the last number it knew.
    ASSERT_TRUE(test::waitFor([&] { return !heard.empty(); }, 5000));
    EXPECT_TRUE(reconnected);
    EXPECT_EQ(heard.back().written.at(QStringLiteral("patient_info")), (std::vector<std::int64_t>{added.id}));
}

}  // namespace
}  // namespace qarn
