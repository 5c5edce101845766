/*
 * Runs the choice of store at program start against a real server: the settings are written first,
 * then useConfiguredStore reads them and either puts a store into the program or ends it. Two
 * hooks stand in for the boxes a user would see, one for the retry question and one for the
 * password, and their answers steer the start through its retries. What counts is the return
 * value, the texts shown, the program's end code and the store in place afterwards.
 */
#include "app/ProgramValues.h"
#include "app/ServerStart.h"
#include "server/PgConnection.h"
#include "server/ServerRecords.h"
#include "server/StorageSettings.h"
#include "support/SamplePatient.h"
#include "support/Seams.h"
#include "support/ServerDatabase.h"

#include <gtest/gtest.h>

namespace qarn {
namespace {

class ServerStartTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.ready()) << server.error().toStdString(); }
    void TearDown() override {
        // The hooks outlive a test, and the lambdas set in them refer to that test's local
        // variables. They are cleared here so that a later test does not call into variables that
        // are gone.
        setServerRetryForTesting(nullptr);
        setServerPasswordPromptForTesting(nullptr);
    }
    // Has to run before useConfiguredStore, which goes by the settings written here.
    void chooseServer(const ServerAddress& address) {
        Settings settings = program().settings();
        ASSERT_TRUE(writeStorageSettings(settings, {StorageLocation::Server, address}));
    }

    test::TestProgram testProgram;
    test::ServerDatabase server;
};

TEST_F(ServerStartTest, TheServersStoreTakesThePlaceOfTheLocalFile) {
    chooseServer(server.address());
    ASSERT_TRUE(useConfiguredStore(program()));
    ASSERT_TRUE(program().store().open());
    ASSERT_TRUE(program().store().createMissingTables());
    int patientEvents = 0;
    QObject::connect(&program().events, &RecordEvents::patientsChanged, [&] { ++patientEvents; });
    ASSERT_TRUE(program().store().addPatientWithFirstCase(test::samplePatient(), test::sampleVisit()).ok());
    // Patient and first case go in with one call and are announced once. It also shows that the
    // new store reports to the program's own events object.
    EXPECT_EQ(patientEvents, 1);
    // Looks past the program's store over a separate connection: had the record gone into the
    // local file, it would not be found here.
    auto direct = server.connect();
    EXPECT_TRUE(server::findPatient(*direct, test::samplePatient().medicalRecordId));
}

TEST_F(ServerStartTest, UnreachableServerOffersRetryThenQuits) {
    ServerAddress missing = server.address();
    // Host, port and user stay right, so the server itself answers and the refusal is about the
    // database name.
    missing.database = QStringLiteral("no_such_database");
    chooseServer(missing);
    QStringList shown;
    setServerRetryForTesting([&](const QString& text) {
        shown << text;
        // The size is taken after the text is added: the first box gives 1 < 2 and retries, the
        // second gives 2 < 2 and declines, so two boxes are expected.
        return shown.size() < 2;
    });
    EXPECT_FALSE(useConfiguredStore(program()));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.front().contains(QStringLiteral("\"no_such_database\" does not exist")));
    EXPECT_EQ(testProgram.programEndCode, 1);
}

// A role whose password the server checks: a mistyped password is told with the server's text,
// and after 重试 the password is asked again, not tried again as it was.
TEST_F(ServerStartTest, WrongPasswordIsAskedAgainAfterRetry) {
    auto admin = server.connect();
    // Roles belong to the whole server and not to one database, so this one may be left from an
    // earlier run; creating it a second time would be an error.
    ASSERT_TRUE(
        admin->run("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'qarn_password_test') "
                   "THEN CREATE ROLE qarn_password_test LOGIN; END IF; END$$"));
    // Set on each run, so the password is known even when the role was already there.
    ASSERT_TRUE(admin->run("ALTER ROLE qarn_password_test PASSWORD 'richtig-2026'"));
    ServerAddress guarded = server.address();
    guarded.user = QStringLiteral("qarn_password_test");
    chooseServer(guarded);
    QStringList typed{QStringLiteral("falsch"), QStringLiteral("richtig-2026")};
    int asked = 0;
    setServerPasswordPromptForTesting([&](const QString&) -> std::optional<QString> {
        ++asked;
        // Once both passwords are used up the prompt gives none, so a third question is answered
        // without a password.
        return typed.isEmpty() ? std::nullopt : std::optional<QString>(typed.takeFirst());
    });
    QStringList shown;
    setServerRetryForTesting([&](const QString& text) {
        shown << text;
        // One wrong password shows one box, and 1 < 3 retries. The limit ends the start at a third
        // box should the right password fail too, so the test cannot go round for ever.
        return shown.size() < 3;
    });
    EXPECT_TRUE(useConfiguredStore(program()));
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().contains(QStringLiteral("password authentication failed")))
        << shown.front().toStdString();
    // The password that worked is the one kept for the run, not the first one typed.
    EXPECT_EQ(program().serverPassword, QStringLiteral("richtig-2026"));
    EXPECT_FALSE(testProgram.programEndCode);
}

// A restore killed during its swap left the clinic's database closed: the start puts it right and
// goes on, without a box.
TEST_F(ServerStartTest, DatabaseLeftClosedByAnInterruptedRestoreIsOpenedAgain) {
    // The change is made from another database because PostgreSQL does not let a session disallow
    // connections to the database it is in.
    ServerAddress maintenance = server.address();
    maintenance.database = QStringLiteral("postgres");
    PgConnection admin;
    ASSERT_TRUE(admin.open(maintenance));
    ASSERT_TRUE(admin.run(
        QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false").arg(server.address().database).toUtf8()));
    chooseServer(server.address());
    QStringList shown;
    setServerRetryForTesting([&](const QString& text) {
        shown << text;
        // Declines at once: if a box did come up, the start would fail instead of trying again.
        return false;
    });
    EXPECT_TRUE(useConfiguredStore(program()));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
    EXPECT_TRUE(program().store().isOpen());
}

// No server is chosen, so the start goes by the settings as a new test program has them and opens
// the local store.
TEST_F(ServerStartTest, LocalChoiceKeepsTheFile) {
    EXPECT_TRUE(useConfiguredStore(program()));
    EXPECT_TRUE(program().store().isOpen());
}

}  // namespace
}  // namespace qarn
