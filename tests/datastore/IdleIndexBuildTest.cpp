/*
 * Builds indexes over 1.5 million patients in the background and saves through the same database
 * in the meantime. A probe connection polls the file until the build holds the write lock, then
 * the save is timed, and an event loop runs until the build reports its end. The index names are
 * finally read straight from the file.
 */
#include "DatastoreTesting.h"

#include "datastore/IdleIndexBuild.h"
#include "datastore/Schema.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <optional>

namespace qarn::test {
namespace {

const QStringList indexStatements{
    QStringLiteral("CREATE INDEX IF NOT EXISTS patient_info_gender ON patient_info (gender)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS visit_date_other_forms ON cases (visit_date) "
                   "WHERE visit_date NOT GLOB '[0-9]*'"),
};

// True while another connection holds the file's write lock.
bool someoneWrites(const QString& path) {
    sqlite3* probe = nullptr;
    int result = sqlite3_open_v2(path.toUtf8().constData(), &probe, SQLITE_OPEN_READWRITE, nullptr);
    // BEGIN IMMEDIATE asks for the write lock at once, and the ROLLBACK gives it back. The probe
    // has no busy timeout, so a held lock is reported without waiting.
    if (result == SQLITE_OK) result = sqlite3_exec(probe, "BEGIN IMMEDIATE;ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(probe);
    return result == SQLITE_BUSY;
}

class IdleIndexBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openDatabaseFile(db, file.path()));
        ASSERT_EQ(createMissingTables(db), QString());
        // Enough patients that building their index takes a while.
        ASSERT_TRUE(db.exec(QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n "
                                           "WHERE k < 1500000) INSERT INTO patient_info (name, gender) "
                                           "SELECT 'p' || k, k % 2 FROM n")));
    }

    // Stays empty when no result comes within a minute, so comparing with true tells a finished
    // build from both a failed and a stalled one.
    std::optional<bool> waitForTheEnd(IdleIndexBuild& build) {
        std::optional<bool> built;
        QEventLoop loop;
        QObject::connect(&build, &IdleIndexBuild::finished, &loop, [&](bool result) {
            built = result;
            loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (build.isRunning()) loop.exec();
        return built;
    }

    QString indexNames() const {
        return rawValue(file.path(), QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master "
                                                    "WHERE name IN ('patient_info_gender', 'visit_date_other_forms') "
                                                    "ORDER BY name)"));
    }

    // Declared first, so it exists before the other members and outlives them.
    Application application;
    DatabaseFile file;
    Database db;
};

// A save while the index is being built does not wait for it: the build lets go, and builds again later.
TEST_F(IdleIndexBuildTest, SavesDuringTheBuildSucceedAndTheIndexesComeAfterwards) {
    IdleIndexBuild build(db);
    ASSERT_TRUE(build.start(indexStatements));
    // While one build is running, a second start is refused and leaves the first alone.
    EXPECT_FALSE(build.start(indexStatements));
    QElapsedTimer waited;
    waited.start();
    while (!someoneWrites(file.path())) ASSERT_LT(waited.elapsed(), 30000) << "the build never began";

    QElapsedTimer save;
    save.start();
    ASSERT_TRUE(db.begin());
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO doctors (name) VALUES ('during')")));
    EXPECT_TRUE(db.commit());
    // The limit shows that the save did not sit out the whole build.
    EXPECT_LT(save.elapsed(), 1000);

    EXPECT_EQ(waitForTheEnd(build), true);
    EXPECT_EQ(indexNames(), QStringLiteral("patient_info_gender,visit_date_other_forms"));
    EXPECT_EQ(rawValue(file.path(), QStringLiteral("SELECT count(*) FROM doctors")), QStringLiteral("1"));
}

TEST(IdleIndexBuild, NeedsAnOpenDatabase) {
    Database db;
    IdleIndexBuild build(db);
    EXPECT_FALSE(build.start(indexStatements));
    EXPECT_FALSE(build.isRunning());
}

}  // namespace
}  // namespace qarn::test
