// The case viewer of a patient with fifty cases: its date list, and the whole window opening.
#include "BenchContext.h"

#include "DataGenerator.h"
#include "app/ProgramValues.h"
#include "cases/CaseViewWindow.h"
#include "records/CaseStore.h"
#include "text/DateTexts.h"

#include <QComboBox>

namespace qarn::bench {
namespace {

// Gives the medical record id of the generated patient with fifty cases. It moves the program's
// shared cursor and needs the patient count, so prepareContext has to come first.
std::string fiftyCasePatient() {
    program().selectTable(PatientInfoTable);
    program().cursor.gotoRecord(static_cast<int>(fiftyCasePatientNumber(context().patients)));
    return program().cursor.readText(10).toStdString();
}

// The steps of the viewer's date list: the patient's visits, then one item per visit.
void fillDateList(QComboBox& dateList, const QString& medicalRecordId) {
    // A failed read falls back to no visits, which leaves the list with one item and fails the
    // count check in the benchmark.
    const QList<PatientVisit> visits = program().store().patientVisits(medicalRecordId).valueOr({});
    dateList.clear();
    dateList.addItem(QStringLiteral("全部病例记录"));
    dateList.setCurrentIndex(0);
    // Key 0 belongs to the item for all records, so keys and list items keep the same positions:
    // fifty visits make 51 of each.
    QList<qint64> keys = {0};
    for (const PatientVisit& visit : visits) {
        keys.append(visit.key);
        dateList.addItem(dateTimeText(visit.visitDate));
    }
}

}  // namespace

void registerCaseViewBenchmarks(std::vector<Target>& targets, std::vector<std::string>& order) {
    // Looked up once at registration, outside any timing. The benchmark bodies run later, so they
    // copy the id; of referenceSql they copy just the pointer, as the literal stays in place.
    const std::string patient = fiftyCasePatient();
    const char* referenceSql = "SELECT rowid, visit_date FROM cases WHERE medical_record_id = ? ORDER BY rowid";

    const std::string dates = "caseView/date_list_50_cases";
    targets.push_back({dates, 10, 0});
    order.push_back(dates);
    benchmark::RegisterBenchmark(referenceName(dates).c_str(),
                                 [patient, referenceSql](benchmark::State& state) {
                                     ReferenceQuery query(context().reference, referenceSql);
                                     for (auto _ : state)
                                         benchmark::DoNotOptimize(query.run({ReferenceValue::of(patient)}));
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(programName(dates).c_str(),
                                 [patient](benchmark::State& state) {
                                     const QString number = QString::fromStdString(patient);
                                     // One box serves all passes, so from the second on the timing
                                     // includes clearing the previous items.
                                     QComboBox dateList;
                                     for (auto _ : state) fillDateList(dateList, number);
                                     state.SetLabel(std::to_string(dateList.count() - 1) + " visits");
                                     // One item for all records plus fifty visits.
                                     if (dateList.count() != 51)
                                         state.SkipWithError("the patient should have fifty visits");
                                     messagesShown(state);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

    // Opening the viewer also composes and lays out the text of all fifty cases.
    const std::string open = "caseView/open_window_50_cases";
    // Goes into order without a Target.
    order.push_back(open);
    benchmark::RegisterBenchmark(
        referenceName(open).c_str(),
        [patient](benchmark::State& state) {
            // The two queries fetch the patient's row and the fifty cases with every column.
            // Composing and laying out the text has no counterpart on this side, so the gap to the
            // program's figure includes that work.
            ReferenceQuery person(context().reference,
                                  "SELECT * FROM patient_info WHERE medical_record_id = ? LIMIT 1");
            ReferenceQuery cases(context().reference, "SELECT * FROM cases WHERE medical_record_id = ? ORDER BY rowid");
            for (auto _ : state) {
                benchmark::DoNotOptimize(person.run({ReferenceValue::of(patient)}));
                benchmark::DoNotOptimize(cases.run({ReferenceValue::of(patient)}));
            }
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(programName(open).c_str(),
                                 [patient](benchmark::State& state) {
                                     const QString number = QString::fromStdString(patient);
                                     for (auto _ : state) {
                                         // The window is made anew and destroyed in each pass, so
                                         // both are part of the time; using the text's size keeps
                                         // the compiler from dropping the read.
                                         CaseViewWindow window(program(), number);
                                         benchmark::DoNotOptimize(window.contentText().size());
                                     }
                                     messagesShown(state);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

}  // namespace qarn::bench
