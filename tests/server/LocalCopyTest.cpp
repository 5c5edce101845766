/*
 * Seeds a local SQLite file, copies it to a PostgreSQL server and compares what the two sides then
 * hold. SetUp opens the file and the server connection, the tests add rows through the seeding
 * helpers, and the results are read back over the connection that the copy used. The cases cover a
 * full copy, a second copy onto a server that already has records, and a copy that the server
 * refuses part-way.
 */
#include "datastore/Schema.h"
#include "server/LocalCopy.h"
#include "server/PgConnection.h"
#include "server/ServerRecords.h"
#include "support/SamplePatient.h"
#include "support/Seeding.h"
#include "support/ServerDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qarn {
namespace {

class LocalCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ready()) << server.error().toStdString();
        connection = server.connect();
        ASSERT_TRUE(openDatabaseFile(local, folder.filePath(QStringLiteral("qarn_Case_data.db"))));
        ASSERT_EQ(createMissingTables(local), QString());
    }

    // Patient n with a case whose texts hold what COPY's text form must escape.
    void seedPatientAndCase(int n) {
        Patient patient = test::samplePatient();
        patient.name = QStringLiteral("病人%1").arg(n);
        patient.medicalRecordId = QStringLiteral("R%1").arg(n);
        // The text holds a tab, a backslash followed by N (COPY's default mark for NULL) and a CR
        // LF pair, so an unescaped value would split the row or the column.
        patient.address = QStringLiteral("路\t%1号\\N\r\n二楼").arg(n);
        ASSERT_TRUE(test::seedPatient(local, patient));
        CaseRecord visit = test::sampleVisit();
        visit.medicalRecordId = patient.medicalRecordId;
        // The \\t here is a backslash and the letter t, which COPY would read back as a tab if the
        // backslash were not doubled.
        visit.texts[0] = QStringLiteral("主诉 %1 \\t '; DROP TABLE cases; --").arg(n);
        ASSERT_TRUE(test::seedCase(local, visit));
    }

    // Members are destroyed in reverse order: the connection goes before the server database, and
    // the local database before the folder that holds its file.
    QTemporaryDir folder;
    Database local;
    test::ServerDatabase server;
    std::unique_ptr<PgConnection> connection;
};

TEST_F(LocalCopyTest, EveryRowArrivesInRecordOrderWithEqualTexts) {
    // Without this transaction SQLite would commit the seeding statements one at a time.
    ASSERT_TRUE(local.begin());
    for (int n = 1; n <= 1000; ++n) seedPatientAndCase(n);
    ASSERT_TRUE(local.commit());
    ASSERT_TRUE(test::seedDoctor(local, QStringLiteral("李医生")));
    // NULLs of an old file arrive as the program reads them: 0 and the empty text.
    ASSERT_TRUE(test::runSql(local, QStringLiteral("INSERT INTO case_templates (chief_complaint) VALUES (NULL)")));
    ASSERT_TRUE(test::runSql(local, QStringLiteral("INSERT INTO diagnosis_phrases (location, phrase) VALUES (NULL, 'x')")));

    int progressCalls = 0;
    const LocalCopyResult result =
        copyLocalRecordsToServer(local, *connection, [&](int, int) { ++progressCalls; });
    ASSERT_EQ(result.outcome, LocalCopyOutcome::Copied) << result.error.toStdString();
    EXPECT_EQ(result.patients, 1000);
    EXPECT_EQ(result.cases, 1000);
    // Progress is counted by table, not by row: 1000 patients add a single call.
    EXPECT_EQ(progressCalls, static_cast<int>(programTables().size()));

    for (const TableSchema& table : programTables())
        EXPECT_EQ(*server::countRows(*connection, table.name), test::rowCount(local, table.name))
            << table.name.toStdString();
    const QStringList localNames =
        test::queryColumn(local, QStringLiteral("SELECT name || address FROM patient_info ORDER BY rowid"));
    const PgResult serverNames = connection->exec("SELECT name || address FROM patient_info ORDER BY id");
    // The sizes must match first, because localNames.at(row) needs a valid index.
    ASSERT_EQ(serverNames.rows(), localNames.size());
    for (int row = 0; row < serverNames.rows(); ++row) ASSERT_EQ(serverNames.text(row, 0), localNames.at(row));
    const auto cases = server::patientCases(*connection, QStringLiteral("R1000"));
    EXPECT_EQ(cases->front().record.texts[0], QStringLiteral("主诉 1000 \\t '; DROP TABLE cases; --"));
    EXPECT_EQ(connection->exec("SELECT location FROM diagnosis_phrases").text(0, 0), QStringLiteral("0"));
}

TEST_F(LocalCopyTest, ServerWithRecordsIsLeftAlone) {
    seedPatientAndCase(1);
    ASSERT_EQ(copyLocalRecordsToServer(local, *connection).outcome, LocalCopyOutcome::Copied);
    // R2 exists only locally, so the count of 1 below shows that the second run sent nothing.
    seedPatientAndCase(2);
    EXPECT_EQ(copyLocalRecordsToServer(local, *connection).outcome, LocalCopyOutcome::ServerNotEmpty);
    EXPECT_EQ(*server::countRows(*connection, QStringLiteral("patient_info")), 1);
}

TEST_F(LocalCopyTest, AFailureHalfWayKeepsNothing) {
    // Two patients with one number: the server refuses the second, after the doctors went over.
    ASSERT_TRUE(test::seedDoctor(local, QStringLiteral("李医生")));
    seedPatientAndCase(1);
    seedPatientAndCase(1);
    const LocalCopyResult result = copyLocalRecordsToServer(local, *connection);
    EXPECT_EQ(result.outcome, LocalCopyOutcome::Failed);
    EXPECT_FALSE(result.error.isEmpty());
    // The tables filled before the refusal must be empty again too, doctors included.
    for (const TableSchema& table : programTables())
        EXPECT_EQ(*server::countRows(*connection, table.name), 0) << table.name.toStdString();
}

}  // namespace
}  // namespace qarn
