#include "records/ClinicRecords.h"
#include "records/RecordStore.h"
#include "server/PgConnection.h"
#include "server/PgRecordStore.h"
#include "server/ServerSchema.h"
#include "support/SamplePatient.h"
#include "support/ServerDatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace qarn {
namespace {

// One store to run the cases on, with whatever keeps it alive.
struct StoreUnderTest {
    std::vector<std::shared_ptr<void>> keepAlive;
    RecordStore* store = nullptr;
    QString failure;
};

struct StoreKind {
    const char* name;
    std::function<StoreUnderTest()> make;
};

StoreUnderTest makeServerStore() {
    StoreUnderTest made;
    auto database = std::make_shared<test::ServerDatabase>();
    made.keepAlive.push_back(database);
    if (!database->ready()) {
        made.failure = database->error();
        return made;
    }
    auto store = std::make_shared<PgRecordStore>(database->connect());
    made.keepAlive.push_back(store);
    const StoreStatus created = store->createMissingTables();
    made.failure = created.error();
    made.store = store.get();
    return made;
}

// The program's own SQLite file in a fresh run directory.
StoreUnderTest makeLocalStore() {
    StoreUnderTest made;
    auto dir = std::make_shared<QTemporaryDir>();
    auto records = std::make_shared<ClinicRecords>(dir->path());
    made.keepAlive = {dir, records};
    QDir().mkpath(records->dataDirectory);
    const StoreStatus opened = records->store().open();
    const StoreStatus created = opened ? records->store().createMissingTables() : opened;
    made.failure = created.error();
    made.store = &records->store();
    return made;
}

const StoreKind storeKinds[] = {
    {"local", makeLocalStore},
    {"server", makeServerStore},
};

class RecordStoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        made = GetParam().make();
        ASSERT_TRUE(made.store && made.failure.isEmpty()) << made.failure.toStdString();
    }
    RecordStore& store() { return *made.store; }

    // A patient with its first visit, numbered R<n> and named 病人<n>.
    void addPatient(int n, const QString& phone = {}) {
        Patient patient = test::samplePatient();
        patient.name = QStringLiteral("病人%1").arg(n);
        patient.phone = phone.isEmpty() ? QStringLiteral("1380000%1").arg(n, 4, 10, QLatin1Char('0')) : phone;
        patient.medicalRecordId = QStringLiteral("R%1").arg(n);
        CaseRecord visit = test::sampleVisit();
        visit.medicalRecordId = patient.medicalRecordId;
        ASSERT_TRUE(store().addPatientWithFirstCase(patient, visit).ok());
    }

    CaseRecord visitOf(const QString& number, const QString& date) {
        CaseRecord visit = test::sampleVisit();
        visit.medicalRecordId = number;
        visit.visitDate = date;
        return visit;
    }

    StoreUnderTest made;
};

TEST_P(RecordStoreTest, PatientListPagesInOrderOfAdding) {
    for (int n = 1; n <= patientPageSize + 1; ++n) addPatient(n);
    int next = 1;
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
    store().prepareFuzzySearchStep(100);

    struct Case {
        QString text;
        PatientSearchMode mode;
        QStringList numbers;
    };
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

TEST_P(RecordStoreTest, PatientFoundEditedAndDeletedWithItsCases) {
    addPatient(1);
    addPatient(2);
    ASSERT_TRUE(store().addCaseToExistingPatient(visitOf(QStringLiteral("R1"), QStringLiteral("2024-04-01 08:00:00")),
                                                 true)
                    .ok());
    EXPECT_EQ(*store().findExistingPatient(QStringLiteral("病人1"), QStringLiteral("13800000001"), {}),
              QStringLiteral("R1"));
    EXPECT_FALSE(store().findExistingPatient(QStringLiteral("病人1"), QStringLiteral("1"), QStringLiteral("x"))->has_value());

    Patient edited = *store().findPatient(QStringLiteral("R1"));
    edited.address = QStringLiteral("上海");
    EXPECT_EQ(store().updatePatient(QStringLiteral("R1"), edited).outcome, PatientUpdate::Done);
    EXPECT_EQ(store().findPatient(QStringLiteral("R1"))->address, QStringLiteral("上海"));
    EXPECT_EQ(store().updatePatient(QStringLiteral("R9"), edited).outcome, PatientUpdate::NotFound);

    EXPECT_EQ(*store().countCasesOf(QStringLiteral("R1")), 2);
    ASSERT_TRUE(store().deletePatientWithCases(QStringLiteral("R1")).ok());
    EXPECT_FALSE(store().findPatient(QStringLiteral("R1")));
    EXPECT_EQ(*store().countCasesOf(QStringLiteral("R1")), 0);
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

    ASSERT_TRUE(store().deleteCase(visits->at(0).key));
    EXPECT_EQ(store().patientVisits(QStringLiteral("R1"))->at(0).recordNo, 2);
    EXPECT_FALSE(store().findCase(visits->at(0).key));
}

TEST_P(RecordStoreTest, DateQueriesListCasesWithTheirNumbers) {
    addPatient(1);
    ASSERT_TRUE(store().addCase(visitOf(QStringLiteral("R1"), QStringLiteral("2024-03-31 23:59:00"))));
    ASSERT_TRUE(store().addCase(visitOf(QStringLiteral("R1"), QStringLiteral("2024年4月2日"))));
    ASSERT_TRUE(store().addCase(visitOf(QStringLiteral("R1"), QStringLiteral("不是日期"))));

    const auto march = store().casesWithVisitPrefix(QStringLiteral("2024-03"));
    EXPECT_EQ(march->recordNos, (std::vector<int>{1, 2}));
    const auto range = store().casesVisitedBetween(QDate(2024, 3, 31), QDate(2024, 4, 2));
    EXPECT_EQ(range->recordNos, (std::vector<int>{2, 3}));
    EXPECT_TRUE(store().casesVisitedBetween(QDate(2024, 4, 2), QDate(2024, 3, 31))->rowids.empty());

    const auto rows = store().caseQueryRowReader()(range->rowids);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->name, QStringLiteral("病人1"));
    EXPECT_EQ(rows[0]->diagnosis, test::sampleVisit().texts[diagnosisText]);
}

TEST_P(RecordStoreTest, DoctorsPhrasesAndTemplates) {
    ASSERT_TRUE(store().addDoctor({QStringLiteral("李医生"), 1, QStringLiteral("139"), QStringLiteral("01"), {}, {}}));
    const auto doctor = store().addDoctor({QStringLiteral("王医生"), 0, {}, QStringLiteral("02"), {}, {}});
    EXPECT_EQ(*store().doctorNames(), (QStringList{QStringLiteral("李医生"), QStringLiteral("王医生")}));
    EXPECT_EQ(store().doctorRows()->front().columns.value(1), QStringLiteral("女"));
    EXPECT_TRUE(*store().employeeNumberExists(QStringLiteral("02")));
    ASSERT_TRUE(store().deleteDoctor(*doctor));
    EXPECT_EQ(*store().doctorCount(), 1);

    ASSERT_TRUE(store().addPhrase(1, 2, QStringLiteral("头痛")));
    ASSERT_TRUE(store().addPhrase(1, 3, QStringLiteral("腰痛")));
    ASSERT_TRUE(store().addPhrase(addressPhraseCategory, 5, QStringLiteral("北京")));
    EXPECT_EQ(*store().phrasesOf(1, 3), QStringList{QStringLiteral("腰痛")});
    EXPECT_EQ(*store().phrasesOf(addressPhraseCategory, 0), QStringList{QStringLiteral("北京")});
    EXPECT_EQ(store().phraseRows(addressPhraseCategory)->front().location, -1);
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
    const auto rows = store().templateRows(2, 10);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().number, 2);
    EXPECT_EQ(rows->front().record.title, QStringLiteral("腰痛"));
    EXPECT_EQ(store().findTemplate(*key)->texts[0], QStringLiteral("改过"));
    ASSERT_TRUE(store().deleteTemplate(*key));
    EXPECT_EQ(*store().templateCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, RecordStoreTest, ::testing::ValuesIn(storeKinds),
                         [](const ::testing::TestParamInfo<StoreKind>& kind) { return std::string(kind.param.name); });

// Two workstations on one server, A and B, and one patient with one case that A added.
class ServerStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(database.ready()) << database.error().toStdString();
        auto schema = database.connect();
        ASSERT_EQ(createServerSchema(*schema), QString());
        workstationA = std::make_unique<PgRecordStore>(database.connect());
        workstationB = std::make_unique<PgRecordStore>(database.connect());
        const Patient patient = test::samplePatient();
        ASSERT_TRUE(workstationA->addPatientWithFirstCase(patient, test::sampleVisit()).ok());
        number = patient.medicalRecordId;
        key = workstationA->patientVisits(number)->front().key;
    }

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
    CaseRecord fromA = *a.findCase(key);
    CaseRecord fromB = *b.findCase(key);

    fromA.texts[diagnosisText] = QStringLiteral("A 写的");
    ASSERT_TRUE(a.editCase(key, fromA));
    fromB.texts[diagnosisText] = QStringLiteral("B 写的");
    const StoreStatus overtaken = b.editCase(key, fromB);
    EXPECT_FALSE(overtaken);
    EXPECT_EQ(overtaken.error(), PgRecordStore::editConflictText());
    EXPECT_FALSE(b.deleteCase(key));
    EXPECT_EQ(b.findCase(key)->texts[diagnosisText], QStringLiteral("A 写的"));
    EXPECT_TRUE(b.editCase(key, fromB));

    Patient moved = *a.findPatient(number);
    ASSERT_TRUE(b.findPatient(number));
    moved.phone = QStringLiteral("13900000000");
    ASSERT_EQ(b.updatePatient(number, moved).outcome, PatientUpdate::Done);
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
    ASSERT_TRUE(a.patientVisits(number));

    opened.texts[diagnosisText] = QStringLiteral("A 后改");
    EXPECT_EQ(a.editCase(key, opened).failureKind(), StoreFailure::ChangedElsewhere);
    openedPatient.address = QStringLiteral("A 后改的地址");
    EXPECT_EQ(a.updatePatient(number, openedPatient).kind, StoreFailure::ChangedElsewhere);
    EXPECT_EQ(b.findCase(key)->texts[diagnosisText], QStringLiteral("B 先改"));
    EXPECT_EQ(b.findPatient(number)->address, QStringLiteral("B 先改的地址"));

    // Opened again, the window shows B's texts and saves on them.
    CaseRecord fresh = *a.findCaseForEditing(key);
    EXPECT_EQ(fresh.texts[diagnosisText], QStringLiteral("B 先改"));
    fresh.texts[diagnosisText] = QStringLiteral("A 再改");
    EXPECT_TRUE(a.editCase(key, fresh));

    // Deleted on B while open on A.
    CaseRecord openedAgain = *a.findCaseForEditing(key);
    const Patient stillOpen = *a.findPatientForEditing(number);
    ASSERT_TRUE(b.findCase(key));
    ASSERT_TRUE(b.deletePatientWithCases(number).ok());
    EXPECT_EQ(a.editCase(key, openedAgain).failureKind(), StoreFailure::DeletedElsewhere);
    EXPECT_EQ(a.updatePatient(number, stillOpen).kind, StoreFailure::DeletedElsewhere);
    EXPECT_EQ(a.deleteCase(key).failureKind(), StoreFailure::DeletedElsewhere);
    EXPECT_FALSE(b.findPatient(number));
}

}  // namespace
}  // namespace qarn
