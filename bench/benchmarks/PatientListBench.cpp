// MainWindow's patient list: pages and searches, each until the rows are in the list's model.
// The window then handles its events (layout, painting) outside the timed part, except in the
// one measure that shows what the painting adds.
#include "BenchContext.h"

#include "app/MainWindow.h"
#include "app/ProgramValues.h"
#include "datastore/TextSearchIndex.h"
#include "patients/PatientListController.h"
#include "records/Patient.h"
#include "records/PatientQueries.h"
#include "text/PinyinForms.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>

namespace qarn::bench {
namespace {

// Ends in a space, so that a WHERE or ORDER BY clause can be joined on directly.
constexpr const char* listColumns = "SELECT name, gender, phone, medical_record_id, full_section FROM patient_info ";

// Finds the list by its object name in the window. The result is -1 when the list or its model is
// missing, which keeps that case apart from an empty list with 0 rows.
int rowsShown() {
    auto* list = context().mainWindow->findChild<QTableView*>(QStringLiteral("列表框_患者信息"));
    return list && list->model() ? list->model()->rowCount() : -1;
}

// The same number of rows from the program and from its reference, or the benchmark fails.
void compareRows(benchmark::State& state, std::int64_t expected) {
    // The label is set before the check, so the row count is reported even when the benchmark
    // fails.
    state.SetLabel(std::to_string(rowsShown()) + " rows");
    if (rowsShown() != expected) {
        state.SkipWithError(
            ("the list shows " + std::to_string(rowsShown()) + " rows, SQLite finds " + std::to_string(expected))
                .c_str());
    }
}

// The two checkable items decide how the next search reads its text. Benchmarks that change them
// set both back to false at the end, so that the following ones start from an exact search.
void setFuzzyMode(bool nameOrPhone, bool recordNumber) {
    context().mainWindow->fuzzyNameItem()->setChecked(nameOrPhone);
    context().mainWindow->fuzzyNumberItem()->setChecked(recordNumber);
}

// Lets the window lay out and paint what the last step changed, without timing it.
void settle(benchmark::State& state) {
    // To be called only inside the timed loop, while the timer is running. Without it the layout
    // and painting left by one step would fall into the time of the next.
    state.PauseTiming();
    QApplication::processEvents();
    state.ResumeTiming();
}

// Searches as a user does, through the window's own field and button. click() emits its signal
// before it returns, so slots connected directly have run by then. Both controls must exist under
// these object names, as the pointers are used unchecked.
void runSearch(const QString& text) {
    MainWindow& window = *context().mainWindow;
    window.findChild<QLineEdit*>(QStringLiteral("编辑框_搜索"))->setText(text);
    window.findChild<QPushButton*>(QStringLiteral("按钮_搜索患者"))->click();
}

// One search with its mode, its target and a way to count the same rows independently. The
// searches are written as brace lists, so the order of the fields matters. Either referenceSql or
// referenceRows serves as the reference, and the function wins when it is set.
struct Search {
    std::string measure;
    std::string text;
    bool nameOrPhone;
    bool recordNumber;
    std::string referenceSql;
    // Handed on unchanged to the Target together with the ratio below. The exact and pinyin
    // searches give a ratio of 0, the fuzzy ones with an SQL reference 1.5.
    double milliseconds;
    double ratio;
    // Counts the rows in place of the SQL, for a reference SQLite cannot compute alone.
    std::function<std::int64_t(const std::string& text)> referenceRows = {};
};

// Prepares its query anew on each call, which suits the single check after a timed loop. The timed
// SQL reference keeps one prepared query instead.
std::int64_t referenceRowCount(const Search& search) {
    if (search.referenceRows) return search.referenceRows(search.text);
    ReferenceQuery query(context().reference, search.referenceSql.c_str());
    return query.run({ReferenceValue::of(search.text)});
}

// One pass over the names and telephone numbers on the reference connection, each name's pinyin
// worked out as it is read: what the search would cost without the index.
std::int64_t pinyinScanRows(const std::string& text) {
    // Text that yields no pinyin query returns -1 before a statement is prepared, so there is
    // nothing to finalize on that path.
    const std::optional<PinyinQuery> query = PinyinQuery::fromText(QString::fromStdString(text));
    sqlite3_stmt* statement = nullptr;
    if (!query || sqlite3_prepare_v2(context().reference, "SELECT name, phone FROM patient_info ORDER BY rowid", -1,
                                     &statement, nullptr) != SQLITE_OK)
        return -1;
    std::int64_t rows = 0;
    // The view points into SQLite's own memory and holds only until the next step, so it must not
    // be kept across rows. A NULL column gives an empty view. The text is fetched before its
    // length, so the length is that of the UTF-8 form.
    auto column = [statement](int i) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        return bytes ? std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, i)))
                     : std::string_view();
    };
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const std::string_view name = column(0);
        // The plain substring tests come first, and the pinyin is worked out only for rows that
        // neither of them accepts. A row that fits in several ways still counts once.
        if (column(1).find(text) != std::string_view::npos || name.find(text) != std::string_view::npos ||
            nameMatchesPinyin(name, *query))
            ++rows;
    }
    sqlite3_finalize(statement);
    return rows;
}

// Registers the reference and the program run of one search. Both lambdas copy the Search, because
// the callers pass temporaries that are gone when the benchmarks run.
void addSearch(const Search& search, std::vector<Target>& targets, std::vector<std::string>& order) {
    targets.push_back({search.measure, search.milliseconds, search.ratio});
    order.push_back(search.measure);
    benchmark::RegisterBenchmark(referenceName(search.measure).c_str(),
                                 [search](benchmark::State& state) {
                                     // With a counting function there is no SQL to prepare, and
                                     // every iteration makes the whole pass over the table again.
                                     if (search.referenceRows) {
                                         for (auto _ : state) benchmark::DoNotOptimize(referenceRowCount(search));
                                         return;
                                     }
                                     ReferenceQuery query(context().reference, search.referenceSql.c_str());
                                     for (auto _ : state)
                                         benchmark::DoNotOptimize(query.run({ReferenceValue::of(search.text)}));
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(programName(search.measure).c_str(),
                                 [search](benchmark::State& state) {
                                     // The mode must be set before the first search, as the same
                                     // text finds other rows in another mode.
                                     setFuzzyMode(search.nameOrPhone, search.recordNumber);
                                     const QString text = QString::fromStdString(search.text);
                                     // The first run after another benchmark reopened the database takes the table's
                                     // snapshot.
                                     runSearch(text);
                                     // Finishes the layout and painting of the untimed search, so
                                     // the first timed one does not inherit them.
                                     QApplication::processEvents();
                                     for (auto _ : state) {
                                         runSearch(text);
                                         settle(state);
                                     }
                                     // The check comes after the loop, where the timer has
                                     // stopped, so counting the reference rows costs the measure
                                     // nothing. It sees the list as the last iteration left it.
                                     compareRows(state, referenceRowCount(search));
                                     setFuzzyMode(false, false);
                                     messagesShown(state);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// The search index built afresh over every patient, as the idle slices do it, and what it holds;
// the reference is the same index without the names' pinyin, so the difference is what that costs.
void registerSearchIndexBuild(std::vector<std::string>& order) {
    const std::string measure = "searchIndex/build_all_patients";
    order.push_back(measure);
    benchmark::RegisterBenchmark(
        referenceName(measure).c_str(),
        [](benchmark::State& state) {
            for (auto _ : state) {
                TextSearchIndex withoutPinyin(
                    program().database, QStringLiteral("patient_info"),
                    {{patientcolumn::phone, patientcolumn::name}, {patientcolumn::medicalRecordId}});
                // Repeats steps until the index is complete. The second test ends the loop for an
                // index that reports a failure, which would otherwise never finish.
                while (!withoutPinyin.buildStep(2000) && !withoutPinyin.failed()) {
                }
                // Shifting by 20 bits divides by 1,048,576 and rounds down: 157,286,400 bytes are
                // shown as 150 MB.
                state.SetLabel(std::to_string(withoutPinyin.memoryBytes() >> 20) + " MB held");
                // The memory is released while the timer is paused, so the destructor at the end
                // of the iteration finds an index already cleared.
                state.PauseTiming();
                withoutPinyin.clear();
                state.ResumeTiming();
            }
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(2);
    benchmark::RegisterBenchmark(programName(measure).c_str(),
                                 [](benchmark::State& state) {
                                     setFuzzyMode(true, false);
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         // Drops the index left by searches or the previous
                                         // iteration, so that each build starts from nothing.
                                         // Freeing the old one is not timed.
                                         program().patientSearchIndex.reset();
                                         state.ResumeTiming();
                                         // Calls the step until it returns true, in steps of 1000
                                         // against 2000 in the reference.
                                         while (!buildPatientSearchIndexStep(program().database,
                                                                             program().patientSearchIndex, 1000)) {
                                         }
                                     }
                                     // The pointer may still be empty after the loop, and the
                                     // label then says 0 MB.
                                     const std::size_t held =
                                         program().patientSearchIndex ? program().patientSearchIndex->memoryBytes() : 0;
                                     state.SetLabel(std::to_string(held >> 20) + " MB held");
                                     setFuzzyMode(false, false);
                                     messagesShown(state);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(2);
}

// Half a million rows found: each step moves a screen's worth somewhere else in the list and
// paints it, which reads the newly shown rows.
void registerScrolling(std::vector<Target>& targets, std::vector<std::string>& order) {
    const std::string measure = "search/scroll_half_the_patients_one_frame";
    // Only a program run is registered for scrolling, so the target has a time but a ratio of 0.
    targets.push_back({measure, 16, 0});
    order.push_back(measure);
    benchmark::RegisterBenchmark(
        programName(measure).c_str(),
        [](benchmark::State& state) {
            setFuzzyMode(false, true);
            runSearch(QStringLiteral("201"));
            // Lays out and paints the search result first, so that the loop times scrolling alone.
            QApplication::processEvents();
            auto* list = context().mainWindow->findChild<QTableView*>(QStringLiteral("列表框_患者信息"));
            const int rows = list->model()->rowCount();
            std::uint64_t step = 0;
            for (auto _ : state) {
                // Multiplying by 483,059 scatters the steps: with 500,000 rows the first three
                // land on rows 483,059, 466,118 and 449,177, far more than a screen apart. The
                // 64-bit type keeps the product from overflowing an int, and the search must have
                // found at least one row, as rows is the divisor.
                const int row = static_cast<int>((++step * 7919 * 61) % static_cast<std::uint64_t>(rows));
                list->scrollTo(list->model()->index(row, 0), QAbstractItemView::PositionAtTop);
                // repaint() paints before it returns, whereas update() would only queue the work
                // and leave it out of the time.
                list->viewport()->repaint();
            }
            state.SetLabel(std::to_string(rows) + " rows");
            setFuzzyMode(false, false);
            messagesShown(state);
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

}  // namespace

// The order list follows the sequence of the calls here: page loads, searches, scrolling, then the
// index build.
void registerPatientListBenchmarks(std::vector<Target>& targets, std::vector<std::string>& order) {
    BenchContext& bench = context();

    const std::string first = "loadPatientPage/first_page";
    targets.push_back({first, 10, 0});
    order.push_back(first);
    benchmark::RegisterBenchmark(
        referenceName(first).c_str(),
        [](benchmark::State& state) {
            // The joined SQL is a temporary string, which is enough because the statement is
            // compiled within the constructor.
            ReferenceQuery query(context().reference, (std::string(listColumns) + "ORDER BY rowid LIMIT 20").c_str());
            for (auto _ : state) benchmark::DoNotOptimize(query.run());
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(programName(first).c_str(),
                                 [](benchmark::State& state) {
                                     // One untimed load first, so that work done only on a first
                                     // load does not count.
                                     context().mainWindow->patientList().loadPatientPage(true);
                                     for (auto _ : state) {
                                         context().mainWindow->patientList().loadPatientPage(true);
                                         settle(state);
                                     }
                                     // The list must hold 20 rows however many iterations ran, so
                                     // loading with true has to replace the rows and not add to
                                     // them.
                                     compareRows(state, 20);
                                     messagesShown(state);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    const std::string painted = "loadPatientPage/first_page_and_paint";
    // Entered in the order only, with neither a target nor a reference run.
    order.push_back(painted);
    benchmark::RegisterBenchmark(
        programName(painted).c_str(),
        [](benchmark::State& state) {
            auto* list = context().mainWindow->findChild<QTableView*>(QStringLiteral("列表框_患者信息"));
            for (auto _ : state) {
                context().mainWindow->patientList().loadPatientPage(true);
                list->viewport()->repaint();
                // Handling the events belongs to the time here, unlike in the measures that call
                // settle.
                QApplication::processEvents();
            }
            messagesShown(state);
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

    // The last page, at patient 999,981 of a million: the list's paging never walks there.
    const std::int64_t lastPage = bench.patients - 19;
    // The name carries the number, so it changes with the size of the generated table.
    const std::string last = "loadPatientPage/page_at_patient_" + std::to_string(lastPage);
    targets.push_back({last, 10, 0});
    order.push_back(last);
    benchmark::RegisterBenchmark(
        referenceName(last).c_str(),
        [lastPage](benchmark::State& state) {
            ReferenceQuery query(context().reference,
                                 (std::string(listColumns) + "WHERE rowid >= ? ORDER BY rowid LIMIT 20").c_str());
            for (auto _ : state) benchmark::DoNotOptimize(query.run({ReferenceValue::of(lastPage)}));
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(programName(last).c_str(),
                                 [lastPage](benchmark::State& state) {
                                     for (auto _ : state) {
                                         // Every iteration goes back to the first page, because
                                         // the timed load appends and the list would otherwise
                                         // grow from one iteration to the next. Only then is the
                                         // start of the next page moved to the far end.
                                         state.PauseTiming();
                                         context().mainWindow->patientList().loadPatientPage(true);
                                         QApplication::processEvents();
                                         context().mainWindow->patientList().setNextPageStart(static_cast<int>(lastPage));
                                         state.ResumeTiming();
                                         context().mainWindow->patientList().loadPatientPage(false);
                                         settle(state);
                                     }
                                     // The 20 rows of the first page and the 20 appended ones.
                                     compareRows(state, 40);
                                     messagesShown(state);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

    // Exact searches look up the patient of that last page.
    const std::size_t lastSample = bench.sampleRecordIds.size() - 1;
    addSearch({"search/exact_phone", bench.samplePhones[lastSample], false, false,
               std::string(listColumns) + "WHERE phone = ? ORDER BY rowid LIMIT 1", 10, 0},
              targets, order);
    addSearch({"search/exact_record_number", bench.sampleRecordIds[lastSample], false, false,
               std::string(listColumns) + "WHERE medical_record_id = ? ORDER BY rowid LIMIT 1", 10, 0},
              targets, order);
    // instr gives a position counted from 1, so above 0 means that the text occurs. Repeating ?1
    // lets the single bound value serve both columns.
    addSearch({"search/fuzzy_name_or_phone(张伟)", "张伟", true, false,
               std::string(listColumns) + "WHERE instr(phone, ?1) > 0 OR instr(name, ?1) > 0 ORDER BY rowid", 150, 1.5},
              targets, order);
    addSearch({"search/fuzzy_name_or_phone(1391)", "1391", true, false,
               std::string(listColumns) + "WHERE instr(phone, ?1) > 0 OR instr(name, ?1) > 0 ORDER BY rowid", 150, 1.5},
              targets, order);
    addSearch({"search/fuzzy_record_number(2016-3-15-)", "2016-3-15-", false, true,
               std::string(listColumns) + "WHERE instr(medical_record_id, ?1) > 0 ORDER BY rowid", 150, 1.5},
              targets, order);
    // Half the patients: the list must still show them at once, and scroll.
    addSearch({"search/fuzzy_record_number(201)_half_the_patients", "201", false, true,
               std::string(listColumns) + "WHERE instr(medical_record_id, ?1) > 0 ORDER BY rowid", 1000, 1.5},
              targets, order);
    // Typed in pinyin: the common surname and given name, and the initials of many.
    for (const char* typed : {"zs", "zhangwei", "wangjg"})
        addSearch({std::string("search/pinyin_name(") + typed + ")", typed, true, false, {}, 50, 0, pinyinScanRows},
                  targets, order);
    registerScrolling(targets, order);
    // Takes no targets, so the index build is measured without a limit being set for it.
    registerSearchIndexBuild(order);
}

}  // namespace qarn::bench
