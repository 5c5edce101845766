// The shared cursor: re-selecting an unchanged table, a first selection after opening, finds by
// an indexed column, and reads by ordinal.
#include "BenchContext.h"

#include "app/ProgramValues.h"

#include <QStringList>

namespace qarn::bench {
namespace {

// Puts the database back into the state just after opening, so the next selection of a table is a
// first one. Benchmarks that run later meet this reopened database too, which is why they select
// their table again before they start timing.
void reopenDatabase() {
    program().close();
    program().database.open(context().databaseFile, false);
}

// Registers four benchmarks for one table: a reference and a program run for each of the two
// measures. Both measures enter the order, but only the unchanged one gets a target.
void addSelectTable(const std::string& table, int tableId, std::vector<Target>& targets,
                    std::vector<std::string>& order) {
    const std::string unchanged = "selectTable/" + table + "_unchanged";
    const std::string fresh = "selectTable/" + table + "_after_open";
    const std::string sql = "SELECT rowid FROM " + table;
    targets.push_back({unchanged, 1.0, 0});
    order.push_back(unchanged);
    order.push_back(fresh);
    // Both measures are held against the same full read of the table's rowids. The lambda copies
    // the SQL, because the benchmarks run after this function has returned and its strings are
    // gone.
    for (const std::string& measure : {unchanged, fresh}) {
        benchmark::RegisterBenchmark(referenceName(measure).c_str(),
                                     [sql](benchmark::State& state) {
                                         // Preparing the statement stays outside the loop, so only
                                         // the stepping through the rows is timed.
                                         ReferenceQuery query(context().reference, sql.c_str());
                                         for (auto _ : state) benchmark::DoNotOptimize(query.run());
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark(programName(unchanged).c_str(),
                                 [tableId](benchmark::State& state) {
                                     // This untimed selection takes the cost of a first read, so
                                     // each timed one finds the table already selected and
                                     // unchanged.
                                     program().selectTable(tableId);
                                     for (auto _ : state) benchmark::DoNotOptimize(program().selectTable(tableId));
                                     messagesShown(state);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // The first selection after the database was opened reads every rowid.
    benchmark::RegisterBenchmark(programName(fresh).c_str(),
                                 [tableId](benchmark::State& state) {
                                     // Each iteration needs its own reopening, since a second
                                     // selection would meet an unchanged table. The pause keeps
                                     // closing and opening out of the time. The fixed count of
                                     // five also limits how often that untimed work is repeated.
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         reopenDatabase();
                                         state.ResumeTiming();
                                         benchmark::DoNotOptimize(program().selectTable(tableId));
                                     }
                                     messagesShown(state);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5);
}

// find(condition) from no current record, cycling through keys spread over the table.
void addFind(const std::string& measure, int tableId, const QString& condition, const char* referenceSql,
             const std::vector<std::string>& keys, std::vector<Target>& targets, std::vector<std::string>& order) {
    targets.push_back({measure, 0.1, 0});
    order.push_back(measure);
    // The keys are captured by reference and the SQL as a bare pointer, so both must live until
    // the benchmarks have run. The callers pass string literals and vectors held by the context.
    benchmark::RegisterBenchmark(referenceName(measure).c_str(),
                                 [referenceSql, &keys](benchmark::State& state) {
                                     ReferenceQuery query(context().reference, referenceSql);
                                     std::size_t at = 0;
                                     for (auto _ : state) {
                                         // The temporary list of values lasts until run returns,
                                         // which matters because the query binds the text without
                                         // copying it.
                                         benchmark::DoNotOptimize(query.run({ReferenceValue::of(keys[at])}));
                                         // Wraps round at the end: three keys are used as 0, 1, 2,
                                         // 0. The list must hold at least one key, as the
                                         // remainder by zero is undefined.
                                         at = (at + 1) % keys.size();
                                     }
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(programName(measure).c_str(),
                                 [tableId, condition, &keys](benchmark::State& state) {
                                     // The keys are converted before the loop, so the timed part
                                     // does not pay for turning UTF-8 into QString.
                                     std::vector<QString> texts;
                                     for (const std::string& key : keys) texts.push_back(QString::fromStdString(key));
                                     program().selectTable(tableId);
                                     TableCursor& cursor = program().cursor;
                                     std::size_t at = 0;
                                     std::int64_t found = 0;
                                     for (auto _ : state) {
                                         // Drops the record found by the previous iteration, so
                                         // that every search begins from the same position. This
                                         // step is part of the measured time.
                                         cursor.gotoRecord(0);
                                         found += cursor.find(condition, {texts[at]});
                                         at = (at + 1) % texts.size();
                                     }
                                     // Each hit adds 1, so 1000 iterations must give 1000. A
                                     // single miss, 999 of 1000, fails the benchmark instead of
                                     // reporting the time of a search that found nothing.
                                     if (found != static_cast<std::int64_t>(state.iterations()))
                                         state.SkipWithError("a key was not found");
                                     messagesShown(state);
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}

}  // namespace

void registerDatastoreBenchmarks(std::vector<Target>& targets, std::vector<std::string>& order) {
    BenchContext& bench = context();
    addSelectTable("patient_info", PatientInfoTable, targets, order);
    addSelectTable("cases", CasesTable, targets, order);

    // In these three pairs the reference sorts by rowid and stops after one row, so it returns the
    // first match in table order for the same condition that the cursor gets.
    addFind("find/patient_info.medical_record_id", PatientInfoTable, QStringLiteral("medical_record_id = ?"),
            "SELECT rowid FROM patient_info WHERE medical_record_id = ? ORDER BY rowid LIMIT 1", bench.sampleRecordIds,
            targets, order);
    addFind("find/patient_info.phone", PatientInfoTable, QStringLiteral("phone = ?"),
            "SELECT rowid FROM patient_info WHERE phone = ? ORDER BY rowid LIMIT 1", bench.samplePhones, targets,
            order);
    addFind("find/cases.medical_record_id", CasesTable, QStringLiteral("medical_record_id = ?"),
            "SELECT rowid FROM cases WHERE medical_record_id = ? ORDER BY rowid LIMIT 1", bench.sampleRecordIds,
            targets, order);

    const std::string read = "readText/patient_info.name";
    // This measure is listed in the order without a target.
    order.push_back(read);
    benchmark::RegisterBenchmark(
        referenceName(read).c_str(),
        [](benchmark::State& state) {
            ReferenceQuery query(context().reference, "SELECT name FROM patient_info WHERE rowid = ?");
            const auto& numbers = context().sampleRecordNumbers;
            std::size_t at = 0;
            for (auto _ : state) {
                // Generated tables have no gaps, so record number and rowid agree.
                benchmark::DoNotOptimize(query.run({ReferenceValue::of(std::int64_t{numbers[at]})}));
                at = (at + 1) % numbers.size();
            }
        })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(programName(read).c_str(),
                                 [](benchmark::State& state) {
                                     // The cursor is shared by the benchmarks, so the patient
                                     // table must be selected before record numbers are used on
                                     // it.
                                     program().selectTable(PatientInfoTable);
                                     TableCursor& cursor = program().cursor;
                                     const auto& numbers = context().sampleRecordNumbers;
                                     std::size_t at = 0;
                                     for (auto _ : state) {
                                         // Moving to the record is timed together with the read,
                                         // as the reference also has to look up its row by rowid
                                         // before it can return the name.
                                         cursor.gotoRecord(numbers[at]);
                                         benchmark::DoNotOptimize(cursor.readText(1));
                                         at = (at + 1) % numbers.size();
                                     }
                                     messagesShown(state);
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}

}  // namespace qarn::bench
