/*
 * Exercises a record store on the fixture's temporary database, checking which change signals it
 * sends and that record keys survive deletions around them. The log hears the store through the
 * shared RecordEvents object and collects signal names until a test takes them. Tests therefore
 * empty the log before the step they look at, then compare the whole list, which fixes order and
 * count as well as content. Changes from outside are made through a second connection to the same
 * file and come to light when the store is asked to look.
 */
#include "RecordsFixture.h"
#include "records/RecordStore.h"

#include <gtest/gtest.h>
#include <functional>

namespace qarn {
namespace {

// The records' change events, in the order they came.
class EventLog {
public:
    // The connections hold this log's address, so the log must stay where it was built. They end
    // with the RecordEvents object, not with the log: no signal may be sent once the log is gone.
    explicit EventLog(RecordEvents& events) {
        const auto record = [this, &events](auto signal, const char* name) {
            QObject::connect(&events, signal, &events, [this, name] { names << QString::fromLatin1(name); });
        };
        record(&RecordEvents::patientsChanged, "patients");
        record(&RecordEvents::patientDetailsChanged, "patientDetails");
        record(&RecordEvents::casesChanged, "cases");
        record(&RecordEvents::doctorsChanged, "doctors");
        record(&RecordEvents::phrasesChanged, "phrases");
        record(&RecordEvents::templatesChanged, "templates");
    }
    // Hands over the names and leaves the list empty, so a check sees what came since the last
    // call.
    QStringList take() { return std::exchange(names, {}); }

private:
    QStringList names;
};

class RecordStoreTest : public test::RecordsTest {
protected:
    // Runs after the members are set up, so the log is already listening while the store opens.
    // ASSERT_TRUE cannot be used in a constructor; a failed open is recorded and the test body
    // still runs.
    RecordStoreTest() { EXPECT_TRUE(store.open()); }

    Patient patient(const QString& number) {
        Patient made;
        made.name = QStringLiteral("张三");
        made.phone = QStringLiteral("13800000000");
        made.medicalRecordId = number;
        return made;
    }
    CaseRecord visit(const QString& number, const QString& diagnosis) {
        CaseRecord made;
        made.medicalRecordId = number;
        made.visitDate = QStringLiteral("2024-03-05 09:07:00");
        made.texts[diagnosisText] = diagnosis;
        return made;
    }
    TemplateRecord templateTitled(const QString& title) { return {title, {}}; }

    RecordStore& store = records.store();
    EventLog events{records.events};
};

TEST_F(RecordStoreTest, EveryChangeIsAnnouncedOnceItIsComplete) {
    const QString p1 = QStringLiteral("P1");
    ASSERT_TRUE(store.addPatientWithFirstCase(patient(p1), visit(p1, QStringLiteral("感冒"))).ok());
    RecordKey caseKey = 0;
    RecordKey templateKey = 0;
    RecordKey phraseKey = 0;
    RecordKey doctorKey = 0;
    struct Change {
        const char* name;
        std::function<bool()> make;
        QStringList announced;
    };
    // The lambdas run later, in this order, and share the keys above by reference: the edit finds
    // the case that the next entry deletes, and an add leaves the key for its delete. The patient
    // goes last, since the case and age entries need P1.
    const Change changes[] = {
        {"add a case", [&] { return store.addCase(visit(p1, QStringLiteral("发热"))).ok(); }, {"cases"}},
        {"to an existing patient",
         [&] { return store.addCaseToExistingPatient(visit(p1, QStringLiteral("咳嗽")), true).ok(); },
         {"patients", "cases"}},
        {"edit a case",
         [&] {
             caseKey = store.patientVisits(p1)->back().key;
             return store.editCase(caseKey, visit(p1, QStringLiteral("支气管炎"))).ok();
         },
         {"cases"}},
        {"delete a case", [&] { return store.deleteCase(caseKey).ok(); }, {"cases"}},
        {"edit a patient", [&] { return store.updatePatient(p1, patient(p1)).outcome == PatientUpdate::Done; },
         {"patients"}},
        {"correct an age", [&] { return store.writePatientAge(p1, 40).ok(); }, {"patientDetails"}},
        {"add a doctor",
         [&] {
             // A failed add becomes key 0, which the next line reports as a failed change.
             doctorKey = store.addDoctor({QStringLiteral("李医生"), 0, {}, QStringLiteral("01"), {}, {}}).valueOr(0);
             return doctorKey != 0;
         },
         {"doctors"}},
        {"delete a doctor", [&] { return store.deleteDoctor(doctorKey).ok(); }, {"doctors"}},
        {"add a phrase",
         [&] {
             phraseKey = store.addPhrase(1, 0, QStringLiteral("头痛")).valueOr(0);
             return phraseKey != 0;
         },
         {"phrases"}},
        {"delete a phrase", [&] { return store.deletePhrase(1, phraseKey).ok(); }, {"phrases"}},
        {"add a template",
         [&] {
             templateKey = store.addTemplate(templateTitled(QStringLiteral("感冒"))).valueOr(0);
             return templateKey != 0;
         },
         {"templates"}},
        {"edit a template", [&] { return store.editTemplate(templateKey, templateTitled(QStringLiteral("流感"))).ok(); },
         {"templates"}},
        {"delete a template", [&] { return store.deleteTemplate(templateKey).ok(); }, {"templates"}},
        {"delete the patient", [&] { return store.deletePatientWithCases(p1).ok(); }, {"patients", "cases"}},
    };
    // Drops what opening the store and adding the first patient announced.
    events.take();
    for (const Change& change : changes) {
        // Stops at a failure, because later entries would work with keys that were never set.
        ASSERT_TRUE(change.make()) << change.name;
        EXPECT_EQ(events.take(), change.announced) << change.name;
    }
    // A change that fails announces nothing.
    EXPECT_TRUE(store.deleteTemplate(templateKey).notFound());
    EXPECT_EQ(store.updatePatient(p1, patient(p1)).outcome, PatientUpdate::NotFound);
    EXPECT_TRUE(events.take().isEmpty());
}

TEST_F(RecordStoreTest, AnotherProgramsChangeIsAnnouncedOnTheNextLook) {
    // Whatever this first look announces is dropped by the take() below, along with the doctor's
    // own signal.
    store.checkForOutsideChanges();
    ASSERT_TRUE(store.addDoctor({QStringLiteral("李医生"), 0, {}, QStringLiteral("01"), {}, {}}));
    events.take();
    // Its own change was announced when made, not again.
    store.checkForOutsideChanges();
    EXPECT_TRUE(events.take().isEmpty());

    Database other;
    ASSERT_TRUE(other.open(records.dataDirectory + QStringLiteral("qarn_Case_data.db"), false));
    ASSERT_TRUE(other.exec(QStringLiteral("INSERT INTO doctors (name) VALUES ('王医生')")));
    store.checkForOutsideChanges();
    // The insert touched doctors alone, yet all six signals are due: an outside change is
    // announced as if anything could have changed.
    EXPECT_EQ(events.take(),
              QStringList({"patients", "patientDetails", "cases", "doctors", "phrases", "templates"}));
    store.checkForOutsideChanges();
    EXPECT_TRUE(events.take().isEmpty());
    EXPECT_EQ(store.doctorNames().valueOr({}), QStringList({"李医生", "王医生"}));
}

TEST_F(RecordStoreTest, KeysStayWithTheirRecordsWhileTheNumbersCloseUp) {
    std::vector<RecordKey> keys;
    for (const char* title : {"甲", "乙", "丙"}) keys.push_back(*store.addTemplate(templateTitled(title)));
    ASSERT_TRUE(store.deleteTemplate(keys[0]));
    const std::vector<TemplateRow> rows = store.templateRows(1, 10).valueOr({});
    ASSERT_EQ(rows.size(), 2u);
    // Deleting number 1 moves the others from 2 and 3 to 1 and 2, while their keys stay.
    EXPECT_EQ(rows[0].number, 1);
    EXPECT_EQ(rows[0].key, keys[1]);
    EXPECT_EQ(rows[1].number, 2);
    EXPECT_EQ(rows[1].key, keys[2]);
    ASSERT_TRUE(store.editTemplate(keys[2], templateTitled(QStringLiteral("丁"))));
    EXPECT_EQ(store.findTemplate(keys[2])->title, QStringLiteral("丁"));
    EXPECT_EQ(store.findTemplate(keys[1])->title, QStringLiteral("乙"));
    EXPECT_TRUE(store.findTemplate(keys[0]).notFound());
    EXPECT_EQ(store.templateCount().valueOr(0), 2);

    const QString p1 = QStringLiteral("P1");
    ASSERT_TRUE(store.addPatientWithFirstCase(patient(p1), visit(p1, QStringLiteral("一"))).ok());
    // Takes number 2 between P1's visits, showing that cases are numbered across patients: P1
    // holds 1 and 3.
    ASSERT_TRUE(store.addCase(visit(QStringLiteral("P2"), QStringLiteral("别人的"))));
    ASSERT_TRUE(store.addCase(visit(p1, QStringLiteral("三"))));
    const QList<PatientVisit> before = store.patientVisits(p1).valueOr({});
    ASSERT_EQ(before.size(), 2);
    EXPECT_EQ(before[1].recordNo, 3);
    ASSERT_TRUE(store.deleteCase(before[0].key));
    const QList<PatientVisit> after = store.patientVisits(p1).valueOr({});
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].key, before[1].key);
    // With case 1 gone, P2's moves to 1 and this one from 3 to 2.
    EXPECT_EQ(after[0].recordNo, 2);
    EXPECT_EQ(store.findCase(after[0].key)->texts[diagnosisText], QStringLiteral("三"));
}

}  // namespace
}  // namespace qarn
