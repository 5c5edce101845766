/*
 * Checks how a new patient is saved together with a first case, and the steps that prepare such a
 * save: making a record number, reading the typed visit time, taking the age from an ID-card
 * number and recognising a patient already stored. The fixture fixes the clock and hands out the
 * random numbers a test puts into random, so the expected texts can be written out in full. The
 * last two tests save whole records, one to see that texts come back unchanged and one to see that
 * a failed case leaves no patient behind.
 */
#include "support/FaultTriggers.h"
#include "RecordsFixture.h"
#include "records/CaseStore.h"
#include "records/IdentityCard.h"
#include "records/PatientStore.h"
#include "records/RecordNumbers.h"
#include "records/VisitTime.h"

#include <gtest/gtest.h>

namespace qarn {
namespace {

using PatientStoreTest = test::RecordsTest;

// The result of the insert is not checked here, so a failed one shows only in the expectations
// that follow. Fields not passed in keep their defaults.
void insertPatient(Database& database, const QString& name, const QString& phone, const QString& idCardNo,
                   const QString& number) {
    Patient patient;
    patient.name = name;
    patient.phone = phone;
    patient.idCardNo = idCardNo;
    patient.medicalRecordId = number;
    test::seedPatient(database, patient);
}

// The new-case and added-case windows' visit time: an unreadable one is now, to the minute.
QString composeVisitTime(const QString& dateText, const QString& hourText, const QString& minuteText) {
    return storedVisitTimeText(typedVisitTime(dateText, hourText, minuteText).value_or(currentVisitMinute()));
}

// The random number follows the seconds without a separator: 3 seconds and 4567 give 34567, and 0
// seconds and 999999 give 0999999.
TEST_F(PatientStoreTest, NumberJoinsTheTimeWithoutLeadingZerosAndTheRandomNumber) {
    random = {4567};
    EXPECT_EQ(makeMedicalRecordId(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3))), QStringLiteral("2024-3-5-9-7-34567"));
    random = {999999};
    EXPECT_EQ(makeMedicalRecordId(QDateTime(QDate(2024, 12, 25), QTime(23, 59, 0))),
              QStringLiteral("2024-12-25-23-59-0999999"));
}

TEST_F(PatientStoreTest, NumberIsMadeAgainWhenAPatientAlreadyHoldsIt) {
    // This is the number that the fixed test time, with its 3 seconds, and the random number 100
    // produce.
    insertPatient(records.database, QStringLiteral("甲"), QStringLiteral("1"), {}, QStringLiteral("2024-3-5-9-7-3100"));
    // The first draw, 100, gives the number already taken; the second, 200, gives a free one. With
    // a single value here there would be none left for the second attempt.
    random = {100, 200};
    EXPECT_EQ(makeUnusedMedicalRecordId(records.store()), QStringLiteral("2024-3-5-9-7-3200"));
}

TEST(IdentityCard, AgeComesFromTheBirthYearOfTheNumber) {
    struct Case {
        const char* idCard;
        std::optional<int> age;
    };
    // Characters 7 to 10 are read as the birth year and subtracted from 2024; month and day play
    // no part. Results from -1 to 150 are accepted: 2025 gives -1 and 1874 gives 150, while 2026
    // would give -2 and 1873 would give 151, so those two have no age.
    const Case cases[] = {
        {"110105199001011234", 34},  // 18 digits, born 1990
        {"11010519900101123X", 34},
        {"110105900101123", std::nullopt},  // 15 digits: "9001" is no birth year
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"11010519x001011234", std::nullopt},  // reads as 19
        {"110105202501011234", -1},            // a year ahead clears the age box
        {"110105202601011234", std::nullopt},
        {"110105187401011234", 150},
        {"110105187301011234", std::nullopt},
        {"11010519900101123456789", std::nullopt},  // 20 characters or more are not looked at
    };
    for (const Case& c : cases) {
        // The current year is passed in, so these ages do not change with the clock.
        EXPECT_EQ(ageFromIdCardText(QString::fromLatin1(c.idCard), 2024), c.age) << c.idCard;
    }
}

TEST_F(PatientStoreTest, VisitTimeIsStoredWithTwoDigitsAndZeroSeconds) {
    // The typed 9 and 7 are padded to 09 and 07, since a stored visit time has a fixed width.
    EXPECT_EQ(composeVisitTime(QStringLiteral("2024年3月5日"), QStringLiteral("9"), QStringLiteral("7")),
              QStringLiteral("2024-03-05 09:07:00"));
    EXPECT_EQ(composeVisitTime(QStringLiteral("2024年12月31日"), QStringLiteral("23"), QStringLiteral("59")),
              QStringLiteral("2024-12-31 23:59:00"));
    // Not a date: the visit is taken as now (2024-03-05 09:07:03 in tests), to the minute.
    EXPECT_EQ(composeVisitTime(QStringLiteral("明天"), QStringLiteral("1"), QStringLiteral("2")),
              QStringLiteral("2024-03-05 09:07:00"));
}

TEST_F(PatientStoreTest, ExistingPatientIsFoundByNameWithTelephoneOrIdCardNumber) {
    insertPatient(records.database, QStringLiteral("张三"), QStringLiteral("13800000000"),
                  QStringLiteral("110105199001011234"), QStringLiteral("N1"));
    insertPatient(records.database, QStringLiteral("O'Brien"), QStringLiteral("139"), {}, QStringLiteral("N2"));
    struct Case {
        QString name, phone, idCard, found;
    };
    // The name must match, together with the telephone or the ID-card number. The third case shows
    // that the name alone is not enough, the fourth that both numbers are not enough under another
    // name.
    const Case cases[] = {
        {QStringLiteral("张三"), QStringLiteral("13800000000"), QStringLiteral("x"), QStringLiteral("N1")},
        {QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("110105199001011234"), QStringLiteral("N1")},
        {QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("x"), QString()},
        {QStringLiteral("李四"), QStringLiteral("13800000000"), QStringLiteral("110105199001011234"), QString()},
        // Both ID-card numbers empty: the same patient, whatever the telephone number.
        {QStringLiteral("O'Brien"), QStringLiteral("150"), QString(), QStringLiteral("N2")},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that each search starts with an empty number; it must still
        // be empty when no patient is found.
        QString number;
        const bool found = findExistingPatient(records.cursor, records.database, c.name, c.phone, c.idCard, number);
        EXPECT_EQ(found, !c.found.isEmpty()) << c.name.toStdString() << c.phone.toStdString();
        EXPECT_EQ(number, c.found);
    }
}

TEST_F(PatientStoreTest, KeepsHostileAndLongTextsUnchanged) {
    // Quotes and SQL fragments would break or change a statement put together from text. The third
    // entry is 102,400 characters long, and the fourth has characters that take two UTF-16 units
    // each.
    const QStringList texts = {QStringLiteral("O'Neil \"quoted\""), QStringLiteral("'; DROP TABLE cases; --"),
                               QString(100 * 1024, QChar(u'病')), QStringLiteral("😀𠀀€ outside GBK"),
                               QStringLiteral("x' OR '1'='1")};
    for (const QString& text : texts) {
        Patient patient;
        patient.name = text;
        patient.phone = QStringLiteral("1");
        patient.address = text;
        // The suffix makes the number differ from the name and the address, so a mix-up of these
        // columns would be noticed.
        patient.medicalRecordId = text + QStringLiteral("#");
        CaseRecord first;
        first.texts.fill(text);
        first.medicalRecordId = patient.medicalRecordId;
        ASSERT_TRUE(addPatientWithFirstCase(records.cursor, records.database, patient, first).ok());
        QString number;
        // Each round uses a different name, so patients saved in earlier rounds cannot answer this
        // search.
        ASSERT_TRUE(findExistingPatient(records.cursor, records.database, text, QStringLiteral("1"), QString(), number));
        EXPECT_EQ(number, patient.medicalRecordId);
        // This call receives only the cursor and reads the patient it stands on, so it depends on
        // the search just above and comes before the next query through the same cursor.
        EXPECT_EQ(readCurrentPatient(records.cursor).address, text);
        const std::optional<CaseRecord> stored =
            findLastAddedCase(records.cursor, records.database, patient.medicalRecordId);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->texts, first.texts);
    }
    // One case for each text: none was lost, and the DROP TABLE text was stored, not executed.
    EXPECT_EQ(test::rowCount(records.database, QStringLiteral("cases")), texts.size());
}

TEST_F(PatientStoreTest, RollsBackThePatientWhenTheCaseCannotBeWritten) {
    ASSERT_TRUE(test::allowTriggers(records.database));
    // The trigger refuses only this one diagnosis, so the failure hits the case and not the
    // patient. RAISE(ABORT) undoes the failing statement but leaves the transaction open, so a
    // patient already inserted disappears only if the save rolls back itself.
    ASSERT_TRUE(
        test::runSql(records.database, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON cases WHEN NEW.diagnosis = 'refuse' "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    Patient patient;
    patient.name = QStringLiteral("王五");
    patient.medicalRecordId = QStringLiteral("N9");
    CaseRecord first;
    first.texts[diagnosisText] = QStringLiteral("refuse");
    const SaveResult result = addPatientWithFirstCase(records.cursor, records.database, patient, first);
    // The result names the step that failed and reports separately whether the rollback failed
    // too.
    EXPECT_EQ(result.failure, SaveFailure::CaseWrite);
    EXPECT_FALSE(result.rollbackFailed);
    EXPECT_EQ(test::rowCount(records.database, QStringLiteral("patient_info")), 0);
    EXPECT_EQ(test::rowCount(records.database, QStringLiteral("cases")), 0);
    // No transaction was left open: the next save goes through.
    first.texts[diagnosisText] = QStringLiteral("腰痛");
    // The trigger is still in place, but the new diagnosis does not set it off. The same patient
    // and number can be saved now because nothing remained of the first attempt.
    EXPECT_TRUE(addPatientWithFirstCase(records.cursor, records.database, patient, first).ok());
    EXPECT_EQ(test::rowCount(records.database, QStringLiteral("patient_info")), 1);
}

}  // namespace
}  // namespace qarn
