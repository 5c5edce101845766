/*
 * Fills the fixture's database with cases and patients and checks which rows the record queries
 * return, in what order and under which record numbers. Visits are chosen either by a text prefix
 * made from a period or by a range of days; both ways give rowids, which the row reader then turns
 * into the values shown in a list. The last test checks the text blocks built from the record
 * counts and the clinic settings. Where an index may or may not exist, the same check runs before
 * and after it is created, because the answer must not depend on it.
 */
#include "records/CaseQuery.h"
#include "records/Overview.h"

#include "RecordsFixture.h"
#include "datastore/SettingsKeys.h"

#include <gtest/gtest.h>

namespace qarn::test {
namespace {

// The checks inside these helpers are non-fatal: a failed insert or query is reported, and the
// test goes on with the rows there are.
class CaseQueryTest : public RecordsTest {
protected:
    // Stores a case visited at that time; returns its rowid.
    qint64 storeCase(const QString& visitDate, const QString& medicalRecordId = QStringLiteral("P1"),
                     const QString& diagnosis = QString()) {
        CaseRecord record;
        record.visitDate = visitDate;
        record.medicalRecordId = medicalRecordId;
        record.texts[diagnosisText] = diagnosis;
        EXPECT_TRUE(seedCase(records.database, record));
        // SQLite gives a new row the highest rowid plus one when the insert names none, so the
        // maximum belongs to the case just stored. If nothing comes back, value(0) is an empty
        // string and the result is 0.
        return queryColumn(records.database, QStringLiteral("SELECT max(rowid) FROM cases")).value(0).toLongLong();
    }

    void storePatient(const QString& name, const QString& medicalRecordId, int gender = 0,
                      const QString& phone = QString()) {
        Patient patient;
        patient.name = name;
        patient.gender = gender;
        patient.phone = phone;
        patient.medicalRecordId = medicalRecordId;
        EXPECT_TRUE(seedPatient(records.database, patient));
    }

    // Returns a one-element list, "0" or "1", since a name occurs at most once in the SQLite
    // schema. It lets a test see whether a query created an index as a side effect.
    QStringList indexCount(const char* name = "visit_date_other_forms") {
        return queryColumn(records.database, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"),
                           {QString::fromLatin1(name)});
    }

    // A failed query and an empty range both end as an empty list, but the failure also fails the
    // test, so a caller that expects no rows still tells the two apart.
    std::vector<std::int64_t> between(const QDate& first, const QDate& last) {
        const std::optional<CaseQueryRows> rows = casesVisitedBetween(records.cursor, records.database, first, last);
        EXPECT_TRUE(rows.has_value());
        return rows ? rows->rowids : std::vector<std::int64_t>{};
    }
};

TEST_F(CaseQueryTest, PrefixPeriodsOnTheirDays) {
    struct Case {
        QDate today;
        QueryPeriod period;
        const char* prefix;
    };
    // The day prefixes end with a space and the month prefixes do not. 2024 is a leap year, so the
    // days before 1 March are 29 and 28 February. 31 March has no counterpart in February, yet the
    // month before it must still come out as 2024-02. A custom range has no prefix.
    const Case table[] = {
        {QDate(2024, 3, 5), QueryPeriod::Today, "2024-03-05 "},
        {QDate(2024, 3, 1), QueryPeriod::Yesterday, "2024-02-29 "},
        {QDate(2024, 3, 1), QueryPeriod::DayBeforeYesterday, "2024-02-28 "},
        {QDate(2024, 3, 5), QueryPeriod::ThisMonth, "2024-03"},
        {QDate(2024, 3, 31), QueryPeriod::LastMonth, "2024-02"},
        // 上月 in January is December of the year before.
        {QDate(2024, 1, 15), QueryPeriod::LastMonth, "2023-12"},
        {QDate(2024, 3, 5), QueryPeriod::CustomRange, ""},
    };
    for (const Case& c : table) {
        EXPECT_EQ(visitPrefixOf(c.period, c.today), QString::fromUtf8(c.prefix)) << c.today.toString().toStdString();
    }
}

// The space at the end of the prefix demands a time after the date, so the bare "2024-03-05" is
// left out, as is the text that has the date only after an "x". Both ends of the day, 00:00 and
// 23:59, are listed.
TEST_F(CaseQueryTest, PrefixMatchesTheBeginningOfTheTextOnly) {
    storeCase(QStringLiteral("2024-03-04 23:59:00"));
    const qint64 first = storeCase(QStringLiteral("2024-03-05 00:00:00"));
    storeCase(QStringLiteral("2024-03-05"));
    const qint64 last = storeCase(QStringLiteral("2024-03-05 23:59:00"));
    storeCase(QStringLiteral("2024-03-06 00:00:00"));
    storeCase(QStringLiteral("x2024-03-05 09:00:00"));
    const std::optional<CaseQueryRows> rows =
        casesWithVisitPrefix(records.cursor, records.database, QStringLiteral("2024-03-05 "));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rowids, (std::vector<std::int64_t>{first, last}));
}

// Record numbers count the rows that are left, in rowid order, whatever order the visits have.
TEST_F(CaseQueryTest, RowsComeInRecordOrderWithTheirRecordNumbers) {
    // This case takes rowid 1 and is deleted below. The other three keep rowids 2, 3 and 4, while
    // their record numbers become 1, 2 and 3. Their visit days, 20, 2 and 11 March, are out of
    // order on purpose, so sorting by visit time would fail the test.
    storeCase(QStringLiteral("2024-03-09 10:00:00"));
    const qint64 a = storeCase(QStringLiteral("2024-03-20 10:00:00"));
    const qint64 b = storeCase(QStringLiteral("2024-03-02 10:00:00"));
    const qint64 c = storeCase(QStringLiteral("2024-03-11 10:00:00"));
    runSql(records.database, QStringLiteral("DELETE FROM cases WHERE rowid = 1"));

    const std::optional<CaseQueryRows> month =
        casesWithVisitPrefix(records.cursor, records.database, QStringLiteral("2024-03"));
    ASSERT_TRUE(month);
    EXPECT_EQ(month->rowids, (std::vector<std::int64_t>{a, b, c}));
    EXPECT_EQ(month->recordNos, (std::vector<int>{1, 2, 3}));

    // The range from 1 to 31 March covers the same days as the month prefix, so both ways of
    // selecting must agree on rows and numbers.
    const std::optional<CaseQueryRows> range =
        casesVisitedBetween(records.cursor, records.database, QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(range);
    EXPECT_EQ(range->rowids, month->rowids);
    EXPECT_EQ(range->recordNos, month->recordNos);
}

// The custom range reads every visit time as a date-time, whatever wrote it; one that reads as no
// date-time never falls in a range.
TEST_F(CaseQueryTest, CustomRangeJudgesEveryFormOfVisitTime) {
    struct Case {
        const char* stored;
        bool listed;
    };
    // Judged against 28 February to 5 March 2024, both days included up to their last second. The
    // entries just outside, 23:59 on 27 February and midnight on 6 March, fix the two borders.
    // "3/5/2024" would lie inside if it were read with the month or the day first as 5 March, but
    // it does not count as a date.
    const Case table[] = {
        {"2024-02-28 00:00:00", true},
        {"2024-03-05 23:59:59", true},
        {"2024-02-27 23:59:00", false},
        {"2024-03-06 00:00:00", false},
        {"2024-02-30 09:00:00", false},  // the stored form, but no such day
        {"2024-03-01 24:00:00", false},  // no such hour
        {"2024/3/5 9:00", true},
        {"2024-3-1", true},
        {" 2024-03-01 09:00:00", true},
        {"2024-03-01T09:00", true},
        {"2024年3月5日9时", true},
        {"2024/3/6 9:00", false},
        {"2024年2月30日", false},
        {"3/5/2024", false},
        {"", false},
        {"100-01-01 00:00:00", false},
    };
    // Rowids are collected in the order of storing, which is also the rowid order the query
    // answers in, so the lists can be compared directly.
    std::vector<std::int64_t> expected;
    for (const Case& c : table) {
        const qint64 rowid = storeCase(QString::fromUtf8(c.stored));
        if (c.listed) expected.push_back(rowid);
    }
    // A NULL and a bare number join the stored texts. Their rowids are not added to expected, so
    // listing either one fails the comparison.
    runSql(records.database, QStringLiteral("INSERT INTO cases (visit_date) VALUES (NULL), (20240301)"));
    // The query neither waits for the index of the other forms nor makes it, and is as right with it.
    EXPECT_EQ(between(QDate(2024, 2, 28), QDate(2024, 3, 5)), expected);
    EXPECT_EQ(indexCount(), QStringList{"0"});
    // The index has to exist before the second query, or that query would only repeat the first
    // check; hence the fatal assertions here and on the next line.
    ASSERT_TRUE(records.database.exec(otherFormsIndexStatement(records.cursor, records.database)));
    ASSERT_EQ(indexCount(), QStringList{"1"});
    EXPECT_EQ(between(QDate(2024, 2, 28), QDate(2024, 3, 5)), expected);
}

// A range whose first and last day are equal still covers that whole day, from 00:00 to 23:59, and
// nothing of its neighbours.
TEST_F(CaseQueryTest, CustomRangeOfOneDayAndBackwards) {
    storeCase(QStringLiteral("2024-02-29 23:59:00"));
    const qint64 first = storeCase(QStringLiteral("2024-03-01 00:00:00"));
    const qint64 last = storeCase(QStringLiteral("2024-03-01 23:59:00"));
    storeCase(QStringLiteral("2024-03-02 00:00:00"));
    EXPECT_EQ(between(QDate(2024, 3, 1), QDate(2024, 3, 1)), (std::vector<std::int64_t>{first, last}));
    // A start after the end lists nothing, and is no failure.
    EXPECT_TRUE(between(QDate(2024, 3, 2), QDate(2024, 3, 1)).empty());
}

// The reader answers in the order of the rowids it is given, with one entry for each, so rows[k]
// belongs to rowids[k]. A rowid without a case gives an empty entry instead of shortening the
// list.
TEST_F(CaseQueryTest, RowReaderFindsEachRowsPatientInOnePass) {
    storePatient(QStringLiteral("张三"), QStringLiteral("P1"), 0, QStringLiteral("13800001111"));
    // Shares the number P1 but has another name and telephone number, which shows whose data a
    // case receives.
    storePatient(QStringLiteral("张三的重号"), QStringLiteral("P1"), 0, QStringLiteral("13900000000"));
    // More rows than one statement reads, so that the second pass starts with fresh values.
    std::vector<std::int64_t> rowids;
    // Even k belong to P1 and odd k to a number no patient has, 35 cases each; the count at the
    // end relies on this split.
    for (int k = 0; k < 70; ++k) {
        rowids.push_back(storeCase(QStringLiteral("2024-03-05 09:00:00"),
                                   k % 2 == 0 ? QStringLiteral("P1") : QStringLiteral("P-gone"),
                                   QStringLiteral("诊断%1").arg(k)));
    }
    // No case has this rowid; it becomes entry 70, the empty one.
    rowids.push_back(9999);
    const std::vector<std::optional<CaseQueryRow>> rows = caseQueryRowReader(records.cursor, records.database)(rowids);
    ASSERT_EQ(rows.size(), 71u);
    for (int k = 0; k < 70; ++k) {
        ASSERT_TRUE(rows[k]) << k;
        // The stored 09:00:00 is shown as 9时: no leading zero, and no minutes when they are zero.
        EXPECT_EQ(rows[k]->visitDate, QStringLiteral("2024年3月5日9时"));
        EXPECT_EQ(rows[k]->diagnosis, QStringLiteral("诊断%1").arg(k));
        // The first patient with the number counts; a case whose patient is gone has neither name nor phone.
        EXPECT_EQ(rows[k]->name, k % 2 == 0 ? QStringLiteral("张三") : QString()) << k;
        EXPECT_EQ(rows[k]->phone, k % 2 == 0 ? QStringLiteral("13800001111") : QString()) << k;
        // The number comes from the case itself, so it stays even when no patient holds it.
        EXPECT_EQ(rows[k]->medicalRecordId, k % 2 == 0 ? QStringLiteral("P1") : QStringLiteral("P-gone"));
    }
    EXPECT_FALSE(rows[70]);
    EXPECT_EQ(countCasesOf(records.cursor, records.database, QStringLiteral("P-gone")), 35);
}

TEST_F(CaseQueryTest, OverviewCountsAndClinicLines) {
    // Patients 0 to 3 have gender 0 and count as male. The other six get 1 + k % 2, which is 1 or
    // 2, and both values count as female: 4 and 6 of 10.
    for (int k = 0; k < 10; ++k)
        storePatient(QStringLiteral("患者%1").arg(k), QStringLiteral("N%1").arg(k), k < 4 ? 0 : 1 + k % 2);
    for (int k = 0; k < 23; ++k) storeCase(QStringLiteral("2024-03-05 09:00:00"), QStringLiteral("N%1").arg(k % 10));
    // The same counts before and after the index of the genders, which the count does not make.
    for (const char* index : {"0", "1"}) {
        const std::optional<RecordCounts> counts = countRecords(records.cursor, records.database);
        ASSERT_TRUE(counts);
        EXPECT_EQ(overviewCountsBlock(*counts),
                  QStringLiteral("【患者基本信息】\r\n患者人数：10人。\r\n男性患者：4人。\r\n女性患者：6人。\r\n"
                                 "【病例数据信息】\r\n病例总条数：23条。\r\n"));
        // Checked after the count and before the index is made: the first pass must find none, the
        // second the one created at the end of the first. That statement's result is not looked
        // at, but a failure would show here as "0" in the second pass.
        EXPECT_EQ(indexCount("patient_info_gender"), QStringList{QString::fromLatin1(index)});
        records.database.exec(genderIndexStatement(records.cursor, records.database));
    }

    Settings settings = records.settings();
    // With no clinic settings written, the block is empty and has no heading.
    EXPECT_EQ(overviewClinicBlock(settings), QString());
    settings.write(settingkeys::clinicSection, settingkeys::clinicName, QStringLiteral("仁心诊所"));
    settings.write(settingkeys::clinicSection, settingkeys::clinicShortName, QStringLiteral("仁心"));
    settings.write(settingkeys::clinicSection, settingkeys::clinicPhone, QStringLiteral("010-1234"));
    settings.write(settingkeys::clinicSection, settingkeys::legalRepresentative, QStringLiteral("王五"));
    // The organisation code is not written yet, and its line is missing altogether instead of
    // standing there empty.
    EXPECT_EQ(overviewClinicBlock(settings),
              QStringLiteral("【诊所机构信息】\r\n诊所名称：仁心诊所\r\n诊所简称：仁心\r\n"
                             "联系电话：010-1234\r\n法人姓名：王五\r\n"));
    // Without the name the heading goes too.
    settings.write(settingkeys::clinicSection, settingkeys::clinicName, QString());
    // The short name, telephone and representative written above still apply. Only the name is
    // emptied and the code added, so the code follows them as the last line.
    settings.write(settingkeys::clinicSection, settingkeys::organisationCode, QStringLiteral("91110000"));
    EXPECT_EQ(overviewClinicBlock(settings),
              QStringLiteral("诊所简称：仁心\r\n联系电话：010-1234\r\n法人姓名：王五\r\n机构代码：91110000\r\n"));
}

}  // namespace
}  // namespace qarn::test
