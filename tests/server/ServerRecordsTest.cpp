/*
 * Runs the server record functions against a PostgreSQL database: creating the schema, then
 * adding, finding, editing, deleting and paging records. Tests store sample patients through the
 * fixture's connection and read back a RowStamp, which later edits and deletions hand in again.
 * The outcome is Done while the row is as it was read, Conflict once it has been changed, and Gone
 * once it has been deleted. To produce a stale stamp, a second connection to the same database
 * plays another workstation and writes first.
 */
#include "datastore/Schema.h"
#include "server/PgConnection.h"
#include "server/ServerRecords.h"
#include "server/ServerSchema.h"
#include "support/SamplePatient.h"
#include "support/ServerDatabase.h"

#include <gtest/gtest.h>

namespace qarn {
namespace {

class ServerRecordsTest : public ::testing::Test {
protected:
    // A failed assertion here ends SetUp, and googletest then skips the test body, so no test runs
    // without an open connection and tables. createServerSchema returns an error text, and an
    // empty one means success.
    void SetUp() override {
        ASSERT_TRUE(database.ready()) << database.error().toStdString();
        connection = database.connect();
        ASSERT_TRUE(connection->isOpen()) << connection->lastError().toStdString();
        ASSERT_EQ(createServerSchema(*connection), QString());
    }

    // The sample patient stored with its visit; returns the case's stamp.
    RowStamp storeSample() {
        Patient patient = test::samplePatient();
        CaseRecord visit = test::sampleVisit();
        // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot be used in
        // a function that returns a stamp.
        EXPECT_TRUE(server::addPatientWithFirstCase(*connection, patient, visit));
        // Adding can replace a number already taken, so the cases are looked up under the number
        // the patient holds after the call.
        const auto cases = server::patientCases(*connection, patient.medicalRecordId);
        // Without a stored case a default stamp is returned, so a failed setup does not
        // dereference an empty result.
        return cases && !cases->empty() ? cases->front().stamp : RowStamp{};
    }

    test::ServerDatabase database;
    // Declared after the database, so it is destroyed first and closes before the ServerDatabase
    // goes away.
    std::unique_ptr<PgConnection> connection;
};

TEST_F(ServerRecordsTest, TablesHaveTheLocalColumnsWithKeyVersionAndChangeNumber) {
    for (const TableSchema& table : programTables()) {
        const PgResult result = connection->exec(
            "SELECT string_agg(column_name, ',' ORDER BY ordinal_position) FROM information_schema.columns "
            "WHERE table_name = $1",
            PgParams().add(table.name));
        // The order counts too, since the query joins names by position: a table with fields a and
        // b must give "id,a,b,row_version,change_seq".
        QStringList expected{QStringLiteral("id")};
        for (const FieldDefinition& field : table.fields) expected << field.name;
        expected << QStringLiteral("row_version") << QStringLiteral("change_seq");
        EXPECT_EQ(result.text(0, 0), expected.join(QLatin1Char(','))) << table.name.toStdString();
    }
    // A second program starting on the same database finds everything in place.
    EXPECT_EQ(createServerSchema(*database.connect()), QString());
}

TEST_F(ServerRecordsTest, HostileTextsAreStoredAsTyped) {
    Patient patient = test::samplePatient();
    patient.name = QStringLiteral("O'Brien\"); DROP TABLE cases; --");
    // Text that looks like a placeholder, a byte escape and a format mark must come back
    // unchanged. The doubled backslash puts the four characters \x00 in the string, not a zero
    // byte, and 𠀀 needs two UTF-16 units and four UTF-8 bytes.
    patient.address = QStringLiteral("$1 \\x00 %s 𠀀 路");
    CaseRecord visit = test::sampleVisit();
    visit.texts[0] = QStringLiteral("'; DELETE FROM patient_info; --");
    ASSERT_TRUE(server::addPatientWithFirstCase(*connection, patient, visit));

    const auto stored = server::findPatient(*connection, patient.medicalRecordId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->patient.name, patient.name);
    EXPECT_EQ(stored->patient.address, patient.address);
    const auto cases = server::patientCases(*connection, patient.medicalRecordId);
    ASSERT_TRUE(cases);
    ASSERT_EQ(cases->size(), 1u);
    EXPECT_EQ(cases->front().record.texts, visit.texts);
    EXPECT_EQ(cases->front().record.visitDate, visit.visitDate);
}

// The second patient arrives with the number the first already holds. The call writes the
// replacement into both of its arguments, so patient and visit stay linked.
TEST_F(ServerRecordsTest, TakenCaseRecordNumberIsReplacedInPatientAndCase) {
    storeSample();
    Patient second = test::samplePatient();
    second.name = QStringLiteral("李四");
    CaseRecord visit = test::sampleVisit();
    ASSERT_TRUE(server::addPatientWithFirstCase(*connection, second, visit));

    EXPECT_NE(second.medicalRecordId, test::samplePatient().medicalRecordId);
    EXPECT_EQ(visit.medicalRecordId, second.medicalRecordId);
    EXPECT_EQ(server::findPatient(*connection, second.medicalRecordId)->patient.name, QStringLiteral("李四"));
    EXPECT_EQ(server::patientCases(*connection, second.medicalRecordId)->size(), 1u);
    // Still one case under the first number, so the second visit was not filed with the wrong
    // patient.
    EXPECT_EQ(server::patientCases(*connection, test::samplePatient().medicalRecordId)->size(), 1u);
}

TEST_F(ServerRecordsTest, StaleEditGetsTheOtherWorkstationsRecord) {
    const RowStamp read = storeSample();
    auto other = database.connect();
    CaseRecord first = test::sampleVisit();
    first.texts[diagnosisText] = QStringLiteral("A 的诊断");
    const auto done = server::editCase(*other, read, first);
    ASSERT_EQ(done.outcome, EditOutcome::Done);

    // This edit uses the stamp read before the other workstation saved, so it must be refused and
    // must hand back the current record.
    CaseRecord second = test::sampleVisit();
    second.texts[diagnosisText] = QStringLiteral("B 的诊断");
    const auto conflict = server::editCase(*connection, read, second);
    EXPECT_EQ(conflict.outcome, EditOutcome::Conflict);
    ASSERT_TRUE(conflict.fresh);
    EXPECT_EQ(conflict.fresh->record.texts[diagnosisText], QStringLiteral("A 的诊断"));
    // Reads the row again, because a Conflict outcome alone would not show that the refused text
    // stayed out of the table.
    EXPECT_EQ(server::caseById(*connection, read.id)->record.texts[diagnosisText], QStringLiteral("A 的诊断"));

    // With the fresh version the edit goes through.
    EXPECT_EQ(server::editCase(*connection, conflict.fresh->stamp, second).outcome, EditOutcome::Done);
}

TEST_F(ServerRecordsTest, EditOfADeletedRecordIsGone) {
    const RowStamp read = storeSample();
    ASSERT_EQ(server::deleteCase(*database.connect(), read).outcome, EditOutcome::Done);
    const auto result = server::editCase(*connection, read, test::sampleVisit());
    EXPECT_EQ(result.outcome, EditOutcome::Gone);
    // With the row deleted there is no current record to offer, unlike after a conflict.
    EXPECT_FALSE(result.fresh);
}

TEST_F(ServerRecordsTest, StalePatientEditAndDeletionLeaveTheRecord) {
    storeSample();
    const StoredPatient read = *server::findPatient(*connection, test::samplePatient().medicalRecordId);
    Patient changed = read.patient;
    changed.phone = QStringLiteral("13900002222");
    ASSERT_EQ(server::editPatient(*database.connect(), read.stamp, changed).outcome, EditOutcome::Done);

    EXPECT_EQ(server::deletePatientWithCases(*connection, read.stamp).outcome, EditOutcome::Conflict);
    const auto edit = server::editPatient(*connection, read.stamp, read.patient);
    EXPECT_EQ(edit.outcome, EditOutcome::Conflict);
    EXPECT_EQ(edit.fresh->patient.phone, QStringLiteral("13900002222"));
    // The refused deletion must leave the cases as well, not just the patient row.
    EXPECT_EQ(server::countRows(*connection, QStringLiteral("cases")), 1);
}

TEST_F(ServerRecordsTest, PatientDeletionTakesItsCasesOnly) {
    storeSample();
    Patient other = test::samplePatient();
    other.medicalRecordId = QStringLiteral("2024-3-5-9-7-999");
    CaseRecord otherVisit = test::sampleVisit();
    otherVisit.medicalRecordId = other.medicalRecordId;
    ASSERT_TRUE(server::addPatientWithFirstCase(*connection, other, otherVisit));
    // Gives the sample patient a second case. Three cases are now stored, and deleting the patient
    // must take two and leave the other patient's one.
    ASSERT_TRUE(server::addCase(*connection, test::sampleVisit()));

    const StoredPatient sample = *server::findPatient(*connection, test::samplePatient().medicalRecordId);
    ASSERT_EQ(server::deletePatientWithCases(*connection, sample.stamp).outcome, EditOutcome::Done);
    EXPECT_EQ(server::countRows(*connection, QStringLiteral("patient_info")), 1);
    EXPECT_EQ(server::countRows(*connection, QStringLiteral("cases")), 1);
    EXPECT_EQ(server::patientCases(*connection, other.medicalRecordId)->size(), 1u);
}

TEST_F(ServerRecordsTest, PatientPagesFollowTheOrderOfAdding) {
    QStringList names;
    for (int i = 0; i < 5; ++i) {
        Patient patient = test::samplePatient();
        patient.name = QStringLiteral("病人%1").arg(i);
        patient.medicalRecordId = QStringLiteral("R%1").arg(i);
        CaseRecord visit = test::sampleVisit();
        visit.medicalRecordId = patient.medicalRecordId;
        ASSERT_TRUE(server::addPatientWithFirstCase(*connection, patient, visit));
    }
    const auto first = server::patientPage(*connection, 0, 3);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->rows.size(), 3u);
    EXPECT_EQ(first->rows[2].name, QStringLiteral("病人2"));
    // The second argument is the key after which a page starts. Five patients at three a page give
    // R0 to R2, then R3 and R4 after the last key of the first page.
    const auto rest = server::patientPage(*connection, first->rowids.back(), 3);
    ASSERT_EQ(rest->rows.size(), 2u);
    EXPECT_EQ(rest->rows[0].medicalRecordId, QStringLiteral("R3"));
    EXPECT_EQ(rest->rows[0].gender, QStringLiteral("女"));
}

}  // namespace
}  // namespace qarn
