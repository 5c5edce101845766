/*
 * Runs one set of record-store cases against both a SQLite store and a PostgreSQL store, then
 * tests the server's search index and its handling of conflicting edits. The parameterised fixture
 * asks a StoreKind for a StoreUnderTest and works through the RecordStore interface alone, so both
 * kinds must give the same answers. The shared pointers in StoreUnderTest hold the database or
 * directory for as long as the plain store pointer is in use. The index and conflict tests at the
 * end open a server database themselves, because they need several connections or PgRecordStore's
 * own behaviour.
 */
#include "records/ClinicRecords.h"
#include "records/RecordStore.h"
#include "server/PgConnection.h"
#include "server/PgRecordStore.h"
#include "records/PatientSearchGroups.h"
#include "server/ServerRecords.h"
#include "server/ServerSchema.h"
#include "server/ServerSearchIndex.h"
#include "support/SamplePatient.h"
#include "support/ServerDatabase.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace qarn {
namespace {

// One store to run the cases on, with whatever keeps it alive.
struct StoreUnderTest {
    // A shared_ptr<void> still runs the deleter of the type it was made from, so one vector can
    // own a database, a directory and a store.
    std::vector<std::shared_ptr<void>> keepAlive;
    // Not owned: it points into an object held by keepAlive. It stays null when the server is not
    // ready, and failure then says why.
    RecordStore* store = nullptr;
    QString failure;
    // Another workstation's (or program's) store on the same records.
    std::function<StoreUnderTest()> another;
};

struct StoreKind {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores, and must differ between kinds.
    const char* name;
    std::function<StoreUnderTest()> make;
};

// Opens one more connection and store on a shared database. The lambda in another captures the
// database and calls this function again, so a second store sees the same records through a
// connection of its own.
StoreUnderTest serverStoreOn(const std::shared_ptr<test::ServerDatabase>& database) {
    StoreUnderTest made;
    made.keepAlive.push_back(database);
    made.another = [database] { return serverStoreOn(database); };
    if (!database->ready()) {
        made.failure = database->error();
        return made;
    }
    auto store = std::make_shared<PgRecordStore>(database->connect());
    made.keepAlive.push_back(store);
    // This runs for a second store as well, when the tables already exist, so it has to succeed on
    // a complete schema. The store pointer is set even if it fails, which is why SetUp checks
    // failure too.
    const StoreStatus created = store->createMissingTables();
    made.failure = created.error();
    made.store = store.get();
    return made;
}

// A new ServerDatabase is made for each call, so two stores share records only when the second
// comes from another().
StoreUnderTest makeServerStore() {
    return serverStoreOn(std::make_shared<test::ServerDatabase>());
}

// The program's own SQLite file in a run directory.
StoreUnderTest localStoreIn(const std::shared_ptr<QTemporaryDir>& dir) {
    StoreUnderTest made;
    auto records = std::make_shared<ClinicRecords>(dir->path());
    made.keepAlive = {dir, records};
    made.another = [dir] { return localStoreIn(dir); };
    // SQLite creates a missing database file but not a missing directory, so the directory has to
    // exist before open().
    QDir().mkpath(records->dataDirectory);
    const StoreStatus opened = records->store().open();
    // When opening fails, its status is passed on in place of the table creation's, so failure
    // reports the first error.
    const StoreStatus created = opened ? records->store().createMissingTables() : opened;
    made.failure = created.error();
    made.store = &records->store();
    return made;
}

StoreUnderTest makeLocalStore() {
    // The directory is shared by keepAlive and the lambda in another, and is removed once the last
    // of these holders is gone.
    return localStoreIn(std::make_shared<QTemporaryDir>());
}

// A kind added here runs through the whole RecordStoreTest set without further changes.
const StoreKind storeKinds[] = {
    {"local", makeLocalStore},
    {"server", makeServerStore},
};

class RecordStoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        made = GetParam().make();
        // Both conditions are needed: a server that is not ready leaves no store, while failed
        // table creation leaves a store together with an error text.
        ASSERT_TRUE(made.store && made.failure.isEmpty()) << made.failure.toStdString();
    }
    RecordStore& store() { return *made.store; }

    // A patient with its first visit, numbered R<n> and named 病人<n> unless named otherwise.
    void addPatient(int n, const QString& phone = {}, const QString& name = {}) { addPatientTo(store(), n, phone, name); }
    // Takes the store as an argument so that a test can also add through another workstation's
    // store. The return type must stay void, because ASSERT_TRUE leaves the function with a plain
    // return.
    static void addPatientTo(RecordStore& to, int n, const QString& phone, const QString& name) {
        Patient patient = test::samplePatient();
        patient.name = name.isEmpty() ? QStringLiteral("病人%1").arg(n) : name;
        // The number is padded to four digits: n = 21 gives 13800000021, so the default phones
        // keep eleven digits and differ for n up to 9999.
        patient.phone = phone.isEmpty() ? QStringLiteral("1380000%1").arg(n, 4, 10, QLatin1Char('0')) : phone;
        patient.medicalRecordId = QStringLiteral("R%1").arg(n);
        CaseRecord visit = test::sampleVisit();
        visit.medicalRecordId = patient.medicalRecordId;
        ASSERT_TRUE(to.addPatientWithFirstCase(patient, visit).ok());
    }

    // Prepares the fuzzy searches to the end, slice after slice as the idle program does.
    void prepareFuzzySearch() {
        // The step returns false while work is left, so it is called again until it reports true
        // or the wait gives up.
        ASSERT_TRUE(test::waitFor([&] { return store().prepareFuzzySearchStep(15); }, 20000));
    }

    // The case-record numbers a search lists, in list order.
    QStringList numbersFound(const QString& text, PatientSearchMode mode = PatientSearchMode::NameOrPhone) {
        const auto found = store().searchPatients(text, mode);
        // A failed search comes back as a one-entry list, so the caller's EXPECT_EQ prints the
        // store's error instead of reading an empty result.
        if (!found) return {QStringLiteral("failed: ") + found.error()};
        QStringList numbers;
        for (std::int64_t key : found->rowids) {
            const auto row = store().patientRowReader()(key);
            // A listed key whose row can no longer be read shows as "gone", which makes a stale
            // search result differ from the expected numbers.
            numbers << (row ? row->medicalRecordId : QStringLiteral("gone"));
        }
        return numbers;
    }

    // The date is stored as the given text, so tests can pass other date spellings or text that is
    // no date.
    CaseRecord visitOf(const QString& number, const QString& date) {
        CaseRecord visit = test::sampleVisit();
        visit.medicalRecordId = number;
        visit.visitDate = date;
        return visit;
    }

    StoreUnderTest made;
};

TEST_P(RecordStoreTest, PatientListPagesInOrderOfAdding) {
    // One patient more than a page holds forces a second page with a single row.
    for (int n = 1; n <= patientPageSize + 1; ++n) addPatient(n);
    int next = 1;
    // nextPatientPage moves next past the rows it returned. With 20 to a page it goes from 1 to
    // 21, the second call returns patient 21, and a third call past the end succeeds with an empty
    // list.
    const auto first = store().nextPatientPage(next);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->rowids.size(), static_cast<std::size_t>(patientPageSize));
    EXPECT_EQ(next, patientPageSize + 1);
    const auto second = store().nextPatientPage(next);
    ASSERT_EQ(second->rowids.size(), 1u);
    EXPECT_EQ(store().patientRowReader()(second->rowids.front())->name, QStringLiteral("病人21"));
    EXPECT_TRUE(store().nextPatientPage(next)->rowids.empty());
}

TEST_P(RecordStoreTest, SearchesFindByTheirColumns) {
    addPatient(1, QStringLiteral("13912345678"));
    addPatient(2, QStringLiteral("13800000002"));
    addPatient(3, QStringLiteral("13700000003"));
    // Whether this one step completes the index does not matter, since the expected rows are the
    // same with and without it.
    store().prepareFuzzySearchStep(100);

    struct Case {
        QString text;
        PatientSearchMode mode;
        QStringList numbers;
    };
    // "人2" matches inside a name, and "0000" is in the phones of R2 and R3 but not in 13912345678.
    // An empty text finds nothing rather than everybody. Exact mode refuses 1391234567, which is
    // one digit short of R1's phone.
    const Case cases[] = {
        {QStringLiteral("人2"), PatientSearchMode::NameOrPhone, {QStringLiteral("R2")}},
        {QStringLiteral("0000"), PatientSearchMode::NameOrPhone, {QStringLiteral("R2"), QStringLiteral("R3")}},
        {QStringLiteral("R"), PatientSearchMode::RecordNumber,
         {QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3")}},
        {QString(), PatientSearchMode::NameOrPhone, {}},
        {QStringLiteral("13912345678"), PatientSearchMode::Exact, {QStringLiteral("R1")}},
        {QStringLiteral("1391234567"), PatientSearchMode::Exact, {}},
    };
    for (const Case& c : cases) {
        const auto found = store().searchPatients(c.text, c.mode);
        ASSERT_TRUE(found) << c.text.toStdString();
        QStringList numbers;
        for (std::int64_t key : found->rowids) numbers << store().patientRowReader()(key)->medicalRecordId;
        EXPECT_EQ(numbers, c.numbers) << c.text.toStdString();
    }
}

// The same rows in record order whether the index in memory answers or a pass over the table does.
TEST_P(RecordStoreTest, FuzzySearchListsTheSameRowsBeforeAndAfterItsIndexIsBuilt) {
    addPatient(1, QStringLiteral("13912345678"), QStringLiteral("张伟"));
    addPatient(2, QStringLiteral("13800000002"), QStringLiteral("王芳"));
    addPatient(3, QStringLiteral("13713912340"), QStringLiteral("张伟华"));
    addPatient(4, QStringLiteral("13600000004"), QStringLiteral("李娜"));

    struct Case {
        QString text;
        PatientSearchMode mode;
        QStringList numbers;
    };
    // "1391" starts R1's phone and sits in the middle of R3's, 137-1391-2340. Latin letters match
    // names by pinyin: "zw" gives the initials of 张伟 and also the start of 张伟华, while "wangfang"
    // spells 王芳 out. In RecordNumber mode the same "zw" finds nothing, because names are not
    // searched there.
    const Case cases[] = {
        {QStringLiteral("张伟"), PatientSearchMode::NameOrPhone, {QStringLiteral("R1"), QStringLiteral("R3")}},
        {QStringLiteral("伟华"), PatientSearchMode::NameOrPhone, {QStringLiteral("R3")}},
        {QStringLiteral("1391"), PatientSearchMode::NameOrPhone, {QStringLiteral("R1"), QStringLiteral("R3")}},
        {QStringLiteral("0000"), PatientSearchMode::NameOrPhone, {QStringLiteral("R2"), QStringLiteral("R4")}},
        {QStringLiteral("zw"), PatientSearchMode::NameOrPhone, {QStringLiteral("R1"), QStringLiteral("R3")}},
        {QStringLiteral("wangfang"), PatientSearchMode::NameOrPhone, {QStringLiteral("R2")}},
        {QStringLiteral("无此人"), PatientSearchMode::NameOrPhone, {}},
        {QStringLiteral("R3"), PatientSearchMode::RecordNumber, {QStringLiteral("R3")}},
        {QStringLiteral("zw"), PatientSearchMode::RecordNumber, {}},
    };
    // The order matters: the first pass must run before any preparation, since nothing here takes
    // a built index back.
    for (bool built : {false, true}) {
        if (built) prepareFuzzySearch();
        for (const Case& c : cases)
            EXPECT_EQ(numbersFound(c.text, c.mode), c.numbers) << c.text.toStdString() << (built ? " built" : "");
    }
}

// Once the index is built, what another workstation (or program) added, changed or deleted is
// found, or no longer found, at the next search.
TEST_P(RecordStoreTest, FuzzySearchFollowsAnotherWorkstationsChanges) {
    addPatient(1, QStringLiteral("13912345678"), QStringLiteral("张伟"));
    addPatient(2, QStringLiteral("13800000002"), QStringLiteral("王芳"));
    prepareFuzzySearch();
    // Confirms the starting answer, so that the differences below come from the other store's
    // changes.
    ASSERT_EQ(numbersFound(QStringLiteral("张伟")), QStringList{QStringLiteral("R1")});

    StoreUnderTest other = made.another();
    ASSERT_TRUE(other.store && other.failure.isEmpty()) << other.failure.toStdString();
    addPatientTo(*other.store, 3, QStringLiteral("13900000003"), QStringLiteral("张伟明"));
    Patient renamed = *other.store->findPatient(QStringLiteral("R2"));
    renamed.name = QStringLiteral("张伟芳");
    ASSERT_EQ(other.store->updatePatient(QStringLiteral("R2"), renamed).outcome, PatientUpdate::Done);
    // The other store has not read R1 before, and the deletion is still expected to succeed.
    ASSERT_TRUE(other.store->deletePatientWithCases(QStringLiteral("R1")).ok());

    // R1 is gone, R2 now matches through its new name and R3 is new; the rows stay in record
    // order, not in order of change.
    EXPECT_EQ(numbersFound(QStringLiteral("张伟")), (QStringList{QStringLiteral("R2"), QStringLiteral("R3")}));
    EXPECT_EQ(numbersFound(QStringLiteral("1390")), QStringList{QStringLiteral("R3")});
    EXPECT_EQ(numbersFound(QStringLiteral("zwf")), QStringList{QStringLiteral("R2")});
    // The pinyin of R2's old name, 王芳, must be dropped along with the name itself. "zwf" above
    // fits 张伟芳 but not R3's 张伟明.
    EXPECT_EQ(numbersFound(QStringLiteral("wangf")), QStringList());
    EXPECT_EQ(numbersFound(QStringLiteral("R1"), PatientSearchMode::RecordNumber), QStringList());

    // This workstation's own patient is found at once too.
    addPatient(4, QStringLiteral("13900000004"), QStringLiteral("张伟"));
    EXPECT_EQ(numbersFound(QStringLiteral("张伟")),
              (QStringList{QStringLiteral("R2"), QStringLiteral("R3"), QStringLiteral("R4")}));
}

TEST_P(RecordStoreTest, PatientFoundEditedAndDeletedWithItsCases) {
    addPatient(1);
    addPatient(2);
    ASSERT_TRUE(store().addCaseToExistingPatient(visitOf(QStringLiteral("R1"), QStringLiteral("2024-04-01 08:00:00")),
                                                 true)
                    .ok());
    // The phone is the one addPatient makes up for n = 1. The outer result tells whether the query
    // worked, the inner optional whether somebody matched, so "no such patient" below is a success
    // holding no value.
    EXPECT_EQ(*store().findExistingPatient(QStringLiteral("病人1"), QStringLiteral("13800000001"), {}),
              QStringLiteral("R1"));
    EXPECT_FALSE(store().findExistingPatient(QStringLiteral("病人1"), QStringLiteral("1"), QStringLiteral("x"))->has_value());

    Patient edited = *store().findPatient(QStringLiteral("R1"));
    edited.address = QStringLiteral("上海");
    EXPECT_EQ(store().updatePatient(QStringLiteral("R1"), edited).outcome, PatientUpdate::Done);
    EXPECT_EQ(store().findPatient(QStringLiteral("R1"))->address, QStringLiteral("上海"));
    // An unknown number is reported as NotFound, apart from Done, so an edit of a missing patient
    // does not pass for a saved one.
    EXPECT_EQ(store().updatePatient(QStringLiteral("R9"), edited).outcome, PatientUpdate::NotFound);

    EXPECT_EQ(*store().countCasesOf(QStringLiteral("R1")), 2);
    ASSERT_TRUE(store().deletePatientWithCases(QStringLiteral("R1")).ok());
    EXPECT_FALSE(store().findPatient(QStringLiteral("R1")));
    EXPECT_EQ(*store().countCasesOf(QStringLiteral("R1")), 0);
    // What remains is R2 with its first visit. The sample patient does not count as male, hence 0.
    const auto counts = store().countRecords();
    EXPECT_EQ(counts->patients, 1);
    EXPECT_EQ(counts->malePatients, 0);
    EXPECT_EQ(counts->cases, 1);
}

TEST_P(RecordStoreTest, CasesByKeyAndNumber) {
    addPatient(1);
    addPatient(2);
    const auto added = store().addCase(visitOf(QStringLiteral("R1"), QStringLiteral("2024-04-01 08:00:00")));
    ASSERT_TRUE(added);

    // recordNo is the case's position among the cases of all patients, not within this patient:
    // R1's first visit is 1, R2's is 2 and the added one is 3.
    const auto visits = store().patientVisits(QStringLiteral("R1"));
    ASSERT_EQ(visits->size(), 2);
    EXPECT_EQ(visits->at(0).recordNo, 1);
    EXPECT_EQ(visits->at(1).recordNo, 3);
    EXPECT_EQ(visits->at(1).key, *added);
    EXPECT_EQ((*store().lastAddedCase(QStringLiteral("R1")))->visitDate, QStringLiteral("2024-04-01 08:00:00"));

    CaseRecord edited = *store().findCase(*added);
    edited.texts[diagnosisText] = QStringLiteral("改过的诊断");
    ASSERT_TRUE(store().editCase(*added, edited));
    EXPECT_EQ(store().patientCases(QStringLiteral("R1"))->at(1).texts[diagnosisText], QStringLiteral("改过的诊断"));

    // Deleting case 1 moves the later ones up, so R1's remaining visit goes from 3 to 2. Numbers
    // shift but keys do not, which is why edits and deletions go by key.
    ASSERT_TRUE(store().deleteCase(visits->at(0).key));
    EXPECT_EQ(store().patientVisits(QStringLiteral("R1"))->at(0).recordNo, 2);
    EXPECT_FALSE(store().findCase(visits->at(0).key));
}

TEST_P(RecordStoreTest, DateQueriesListCasesWithTheirNumbers) {
    // The patient's first visit is case 1, so the three added below are cases 2, 3 and 4.
    addPatient(1);
    ASSERT_TRUE(store().addCase(visitOf(QStringLiteral("R1"), QStringLiteral("2024-03-31 23:59:00"))));
    ASSERT_TRUE(store().addCase(visitOf(QStringLiteral("R1"), QStringLiteral("2024年4月2日"))));
    ASSERT_TRUE(store().addCase(visitOf(QStringLiteral("R1"), QStringLiteral("不是日期"))));

    const auto march = store().casesWithVisitPrefix(QStringLiteral("2024-03"));
    EXPECT_EQ(march->recordNos, (std::vector<int>{1, 2}));
    // Both end days count: 23:59 on 31 March is inside, and so is 2 April in its Chinese spelling.
    // Case 1 lies before the range, and case 4, whose text is no date, is left out.
    const auto range = store().casesVisitedBetween(QDate(2024, 3, 31), QDate(2024, 4, 2));
    EXPECT_EQ(range->recordNos, (std::vector<int>{2, 3}));
    // A range whose end lies before its start gives an empty list, not a failure.
    EXPECT_TRUE(store().casesVisitedBetween(QDate(2024, 4, 2), QDate(2024, 3, 31))->rowids.empty());

    // This reader takes the whole list of keys at once and answers in the same order; the name
    // comes from the patient that the case belongs to.
    const auto rows = store().caseQueryRowReader()(range->rowids);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->name, QStringLiteral("病人1"));
    EXPECT_EQ(rows[0]->diagnosis, test::sampleVisit().texts[diagnosisText]);
}

TEST_P(RecordStoreTest, DoctorsPhrasesAndTemplates) {
    ASSERT_TRUE(store().addDoctor({QStringLiteral("李医生"), 1, QStringLiteral("139"), QStringLiteral("01"), {}, {}}));
    const auto doctor = store().addDoctor({QStringLiteral("王医生"), 0, {}, QStringLiteral("02"), {}, {}});
    EXPECT_EQ(*store().doctorNames(), (QStringList{QStringLiteral("李医生"), QStringLiteral("王医生")}));
    // Column 1 of a doctor's row holds the display text, not the stored number.
    EXPECT_EQ(store().doctorRows()->front().columns.value(1), QStringLiteral("女"));
    EXPECT_TRUE(*store().employeeNumberExists(QStringLiteral("02")));
    ASSERT_TRUE(store().deleteDoctor(*doctor));
    EXPECT_EQ(*store().doctorCount(), 1);

    ASSERT_TRUE(store().addPhrase(1, 2, QStringLiteral("头痛")));
    ASSERT_TRUE(store().addPhrase(1, 3, QStringLiteral("腰痛")));
    ASSERT_TRUE(store().addPhrase(addressPhraseCategory, 5, QStringLiteral("北京")));
    EXPECT_EQ(*store().phrasesOf(1, 3), QStringList{QStringLiteral("腰痛")});
    // Address phrases ignore the location: this one was added with 5, is found with 0 and is
    // listed with -1. In category 1 the location does separate the phrases, as the lookup with 3
    // shows.
    EXPECT_EQ(*store().phrasesOf(addressPhraseCategory, 0), QStringList{QStringLiteral("北京")});
    EXPECT_EQ(store().phraseRows(addressPhraseCategory)->front().location, -1);
    // The front row of category 1 is 头痛 at location 2, so that location is empty afterwards.
    ASSERT_TRUE(store().deletePhrase(1, store().phraseRows(1)->front().key));
    EXPECT_EQ(*store().phrasesOf(1, 2), QStringList());
    EXPECT_TRUE(store().clearAllPhrases().ok());
    EXPECT_TRUE(store().phraseRows(addressPhraseCategory)->empty());

    TemplateRecord first{QStringLiteral("感冒"), test::sampleVisit().texts};
    TemplateRecord second{QStringLiteral("腰痛"), test::sampleVisit().texts};
    ASSERT_TRUE(store().addTemplate(first));
    const auto key = store().addTemplate(second);
    second.texts[0] = QStringLiteral("改过");
    ASSERT_TRUE(store().editTemplate(*key, second));
    // The listing starts at template number 2, so only the second of the two comes back, still
    // carrying its number in the full list.
    const auto rows = store().templateRows(2, 10);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().number, 2);
    EXPECT_EQ(rows->front().record.title, QStringLiteral("腰痛"));
    EXPECT_EQ(store().findTemplate(*key)->texts[0], QStringLiteral("改过"));
    ASSERT_TRUE(store().deleteTemplate(*key));
    EXPECT_EQ(*store().templateCount(), 1);
}

// The naming function makes the tests end in /local and /server; without it GoogleTest would
// number them 0 and 1.
INSTANTIATE_TEST_SUITE_P(Stores, RecordStoreTest, ::testing::ValuesIn(storeKinds),
                         [](const ::testing::TestParamInfo<StoreKind>& kind) { return std::string(kind.param.name); });

// The server's index is read on a thread of its own: it cannot answer until prepare() has taken
// the finished build over, and then names the rows by their ids.
TEST(ServerSearchIndexTest, AnswersOnceTheBuildIsTakenOver) {
    test::ServerDatabase database;
    ASSERT_TRUE(database.ready()) << database.error().toStdString();
    auto connection = database.connect();
    ASSERT_EQ(createServerSchema(*connection), QString());
    std::vector<std::int64_t> ids;
    for (const QString& name : {QStringLiteral("张伟"), QStringLiteral("王芳"), QStringLiteral("张伟华")}) {
        Patient patient = test::samplePatient();
        patient.name = name;
        // ids.size() is read before the new id is added, so the patients become R0, R1 and R2,
        // matching their positions in ids.
        patient.medicalRecordId = QStringLiteral("R") + QString::number(ids.size());
        CaseRecord visit = test::sampleVisit();
        visit.medicalRecordId = patient.medicalRecordId;
        ids.push_back(server::addPatientWithFirstCase(*connection, patient, visit)->id);
    }

    ServerSearchIndex index(*connection);
    // No value means that the index cannot answer, which differs from an empty list, meaning that
    // no row matches.
    EXPECT_FALSE(index.find(PhoneOrNameGroup, QStringLiteral("张伟")));
    // prepare() has to be called repeatedly: it returns false until the build has finished and
    // been taken over.
    ASSERT_TRUE(test::waitFor([&] { return index.prepare(); }, 20000));
    ASSERT_TRUE(index.ready());
    EXPECT_EQ(*index.find(PhoneOrNameGroup, QStringLiteral("张伟")), (std::vector<std::int64_t>{ids[0], ids[2]}));
    EXPECT_EQ(*index.find(RecordNumberGroup, QStringLiteral("R1")), std::vector<std::int64_t>{ids[1]});
    // Even a ready index gives no answer for an empty text.
    EXPECT_FALSE(index.find(PhoneOrNameGroup, QString()));
}

// A change of more rows than are worth keeping apart (an import or a mass edit on another
// workstation) makes the index let go, so that the searches ask the server, and the next
// preparation builds it afresh.
TEST(ServerSearchIndexTest, ChangeOfManyRowsElsewhereMakesItBuildAfresh) {
    test::ServerDatabase database;
    ASSERT_TRUE(database.ready()) << database.error().toStdString();
    auto connection = database.connect();
    ASSERT_EQ(createServerSchema(*connection), QString());
    // Adds 5000 patients without cases in one statement. For i = 4999 the number is R4999 and the
    // phone 13800004999.
    ASSERT_TRUE(connection->run(
        "INSERT INTO patient_info (name, gender, age, nation, marital_status, phone, id_card_no, address, occupation, "
        "medical_record_id, full_section) SELECT '病人' || i, 1, 30, '', 1, '138' || lpad(i::text, 8, '0'), '', '', "
        "'', 'R' || i, '' FROM generate_series(1, 5000) AS i"))
        << connection->lastError().toStdString();
    ServerSearchIndex index(*connection);
    ASSERT_TRUE(test::waitFor([&] { return index.prepare(); }, 20000));
    ASSERT_TRUE(index.ready());

    auto other = database.connect();
    ASSERT_TRUE(other->run("UPDATE patient_info SET name = '改名' || medical_record_id"));
    // find() itself must notice the other connection's change, as no prepare() runs in between;
    // ready() is checked afterwards because it is this call that drops the index.
    EXPECT_FALSE(index.find(PhoneOrNameGroup, QStringLiteral("改名R4999")));
    EXPECT_FALSE(index.ready());

    ASSERT_TRUE(test::waitFor([&] { return index.prepare(); }, 20000));
    ASSERT_TRUE(index.ready());
    const auto found = index.find(PhoneOrNameGroup, QStringLiteral("改名R4999"));
    ASSERT_TRUE(found);
    // The search matches parts of names, so the text needs the full number: 改名R499 would also
    // match 改名R4990 to 改名R4999.
    EXPECT_EQ(found->size(), 1u);
}

// Two workstations on one server, A and B, and one patient with one case that A added.
class ServerStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(database.ready()) << database.error().toStdString();
        // The schema must exist before the stores are used, since this fixture does not call
        // createMissingTables on them.
        auto schema = database.connect();
        ASSERT_EQ(createServerSchema(*schema), QString());
        workstationA = std::make_unique<PgRecordStore>(database.connect());
        workstationB = std::make_unique<PgRecordStore>(database.connect());
        const Patient patient = test::samplePatient();
        ASSERT_TRUE(workstationA->addPatientWithFirstCase(patient, test::sampleVisit()).ok());
        number = patient.medicalRecordId;
        // The visit is found under the patient's number because the sample visit carries the same
        // one; key then names that case in the tests.
        key = workstationA->patientVisits(number)->front().key;
    }

    // Declared before the stores so that it is destroyed after them, as both hold connections to
    // it.
    test::ServerDatabase database;
    std::unique_ptr<PgRecordStore> workstationA;
    std::unique_ptr<PgRecordStore> workstationB;
    QString number;
    RecordKey key = 0;
};

// An edit made on a record someone else changed meanwhile fails.
TEST_F(ServerStoreTest, EditOfARecordChangedElsewhereFailsAndTheFreshOneCanBeEdited) {
    PgRecordStore& a = *workstationA;
    PgRecordStore& b = *workstationB;
    // Both stores read the case before either writes, so B's copy is out of date as soon as A
    // saves.
    CaseRecord fromA = *a.findCase(key);
    CaseRecord fromB = *b.findCase(key);

    fromA.texts[diagnosisText] = QStringLiteral("A 写的");
    ASSERT_TRUE(a.editCase(key, fromA));
    fromB.texts[diagnosisText] = QStringLiteral("B 写的");
    const StoreStatus overtaken = b.editCase(key, fromB);
    EXPECT_FALSE(overtaken);
    EXPECT_EQ(overtaken.error(), PgRecordStore::editConflictText());
    // The refused edit did not renew what B knows of the record, so its deletion is refused as
    // well.
    EXPECT_FALSE(b.deleteCase(key));
    // This read is more than a check: it brings B up to A's version, and only then can the same
    // fromB be saved on the next line.
    EXPECT_EQ(b.findCase(key)->texts[diagnosisText], QStringLiteral("A 写的"));
    EXPECT_TRUE(b.editCase(key, fromB));

    Patient moved = *a.findPatient(number);
    // B has to read the patient after A did, so that B's update passes and leaves A behind.
    ASSERT_TRUE(b.findPatient(number));
    moved.phone = QStringLiteral("13900000000");
    ASSERT_EQ(b.updatePatient(number, moved).outcome, PatientUpdate::Done);
    // The contents equal what B has just saved, yet the update is refused: the check goes by what
    // A last read, not by whether the values differ.
    const PatientUpdateResult late = a.updatePatient(number, moved);
    EXPECT_EQ(late.error, PgRecordStore::editConflictText());
    EXPECT_EQ(late.kind, StoreFailure::ChangedElsewhere);
    EXPECT_EQ(a.deletePatientWithCases(number).kind, StoreFailure::ChangedElsewhere);
}

// An edit window's record is checked against the version it opened with: lists that read the
// record again in the meantime (as they do on the other workstation's change) do not make an
// edit of the old contents go through.
TEST_F(ServerStoreTest, EditWindowsRecordStaysCheckedAgainstWhatItOpened) {
    PgRecordStore& a = *workstationA;
    PgRecordStore& b = *workstationB;

    // The ForEditing reads fix the version that a later save is checked against, whereas findCase
    // and findPatient only show the current state.
    CaseRecord opened = *a.findCaseForEditing(key);
    Patient openedPatient = *a.findPatientForEditing(number);
    CaseRecord changed = *b.findCase(key);
    changed.texts[diagnosisText] = QStringLiteral("B 先改");
    ASSERT_TRUE(b.editCase(key, changed));
    Patient renamed = *b.findPatient(number);
    renamed.address = QStringLiteral("B 先改的地址");
    ASSERT_EQ(b.updatePatient(number, renamed).outcome, PatientUpdate::Done);
    // A's lists follow B's change.
    ASSERT_TRUE(a.findCase(key));
    ASSERT_TRUE(a.findPatient(number));
    // These three reads give A's store the new version. If they also moved the version of the open
    // window, the edit below would overwrite B's text.
    ASSERT_TRUE(a.patientVisits(number));

    opened.texts[diagnosisText] = QStringLiteral("A 后改");
    EXPECT_EQ(a.editCase(key, opened).failureKind(), StoreFailure::ChangedElsewhere);
    openedPatient.address = QStringLiteral("A 后改的地址");
    EXPECT_EQ(a.updatePatient(number, openedPatient).kind, StoreFailure::ChangedElsewhere);
    // Read through B to show that the refused saves left the server's rows as B wrote them.
    EXPECT_EQ(b.findCase(key)->texts[diagnosisText], QStringLiteral("B 先改"));
    EXPECT_EQ(b.findPatient(number)->address, QStringLiteral("B 先改的地址"));

    // Opened again, the window shows B's texts and saves on them.
    CaseRecord fresh = *a.findCaseForEditing(key);
    EXPECT_EQ(fresh.texts[diagnosisText], QStringLiteral("B 先改"));
    fresh.texts[diagnosisText] = QStringLiteral("A 再改");
    // This save passes because the window was opened on B's version, and it leaves B's last read
    // of the case out of date.
    EXPECT_TRUE(a.editCase(key, fresh));

    // Deleted on B while open on A.
    CaseRecord openedAgain = *a.findCaseForEditing(key);
    const Patient stillOpen = *a.findPatientForEditing(number);
    // A saved the case after B last read it, so B reads it again before deleting; otherwise the
    // deletion could be refused as a conflict.
    ASSERT_TRUE(b.findCase(key));
    ASSERT_TRUE(b.deletePatientWithCases(number).ok());
    // A missing record is reported as DeletedElsewhere rather than ChangedElsewhere, for the edit
    // of a case or patient and for a deletion alike.
    EXPECT_EQ(a.editCase(key, openedAgain).failureKind(), StoreFailure::DeletedElsewhere);
    EXPECT_EQ(a.updatePatient(number, stillOpen).kind, StoreFailure::DeletedElsewhere);
    EXPECT_EQ(a.deleteCase(key).failureKind(), StoreFailure::DeletedElsewhere);
    EXPECT_FALSE(b.findPatient(number));
}

}  // namespace
}  // namespace qarn
