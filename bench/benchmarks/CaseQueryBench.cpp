// The advanced case query and the data overview. A query is timed until its rows are in the list's
// model and the cells of the first screen have been read, which is what the list paints first; the
// reference is the plain SQL that gives the same rows in the same order with the same columns.
#include "BenchContext.h"

#include "app/ProgramValues.h"
#include "cases/CaseQueryModel.h"
#include "cases/CaseQueryWindow.h"
#include "cases/OverviewWindow.h"
#include "platform/Clock.h"
#include "records/CaseQuery.h"
#include "records/Overview.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace qarn::bench {
namespace {

// The day the query runs on; the generated visits reach to the middle of 2025.
const QDateTime queryDay(QDate(2024, 3, 5), QTime(10, 0));
constexpr int firstScreenRows = 20;

// The six columns of the list, each case with its patient, in record order. Without INDEXED BY,
// SQLite walks the whole table in rowid order to spare the sort (about 10 s here).
constexpr const char* referenceSql =
    "SELECT p.name, c.visit_date, c.diagnosis, p.phone, c.medical_record_id, c.rowid FROM cases c "
    "INDEXED BY jiuzhengriqi LEFT JOIN patient_info p ON p.medical_record_id = c.medical_record_id WHERE %s "
    "ORDER BY c.rowid";

// The template takes about 210 of the 600 characters; snprintf would cut off a condition too long
// for the rest.
std::string referenceFor(const char* condition) {
    char sql[600];
    std::snprintf(sql, sizeof sql, referenceSql, condition);
    return sql;
}

// Creates the window on the first call and reuses it, so repeated queries do not pay for building
// it. It needs program() and a QApplication, so the benchmark bodies call it and registration does
// not.
CaseQueryWindow& queryWindow() {
    static CaseQueryWindow* window = [] {
        auto* made = new CaseQueryWindow(program());
        made->show();
        QApplication::processEvents();
        return made;
    }();
    return *window;
}

// One query in both forms: period, start and end fill the window's controls, and condition makes
// the same choice in SQL. The two must agree, because the benchmark compares their row counts.
// condition is kept as a bare pointer, so it has to be a text that lives as long as the
// benchmarks, such as a literal.
struct Query {
    std::string measure;
    int period;  // place in 组合框_查询日期
    QString start;
    QString end;
    const char* condition;
    std::vector<ReferenceValue> values;
    double milliseconds;
};

// Runs the query as 按钮_查询 does and reads the first screen's cells.
int runQuery(const Query& query) {
    // The controls are found by object name, and findChild gives null for a name that does not
    // exist, so renaming one in the window means changing it here.
    CaseQueryWindow& window = queryWindow();
    window.findChild<QComboBox*>(QStringLiteral("组合框_查询日期"))->setCurrentIndex(query.period);
    window.findChild<QLineEdit*>(QStringLiteral("编辑框_开始日期"))->setText(query.start);
    window.findChild<QLineEdit*>(QStringLiteral("编辑框_结束日期"))->setText(query.end);
    // The model is read directly after this, so the query has to be finished when click() returns.
    window.findChild<QPushButton*>(QStringLiteral("按钮_查询"))->click();
    const CaseQueryModel& model = window.model();
    int characters = 0;
    for (int row = 0; row < std::min(firstScreenRows, model.rowCount()); ++row) {
        for (int column = 0; column < CaseQueryModel::ColumnCount; ++column)
            characters += static_cast<int>(model.cell(row, column).size());
    }
    // Uses the sum, so that the compiler cannot drop the cell reads from the timing.
    benchmark::DoNotOptimize(characters);
    return model.rowCount();
}

// Registers a pair of benchmarks under one measure, the plain SQL and the program's window, both
// timed by wall clock. The bodies run after this function has returned, so they hold their own
// copies of the query and the SQL text.
void addQuery(const Query& query, std::vector<Target>& targets, std::vector<std::string>& order) {
    targets.push_back({query.measure, query.milliseconds, 0});
    order.push_back(query.measure);
    const std::string sql = referenceFor(query.condition);
    benchmark::RegisterBenchmark(referenceName(query.measure).c_str(),
                                 [sql, query](benchmark::State& state) {
                                     ReferenceQuery reference(context().reference, sql.c_str());
                                     std::int64_t rows = 0;
                                     for (auto _ : state) rows = reference.run(query.values);
                                     state.SetLabel(std::to_string(rows) + " rows");
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(programName(query.measure).c_str(),
                                 [sql, query](benchmark::State& state) {
                                     // The today and this_month queries depend on the current
                                     // date, while their SQL names March 2024 outright, so the
                                     // clock must stand at queryDay.
                                     setClockForTesting([] { return queryDay; });
                                     // An untimed first run, so that creating the window does not
                                     // count.
                                     int rows = runQuery(query);
                                     for (auto _ : state) {
                                         rows = runQuery(query);
                                         // Events the query left pending, such as repaints, are
                                         // handled while the timing is paused; otherwise they
                                         // would pile up from one iteration to the next.
                                         state.PauseTiming();
                                         QApplication::processEvents();
                                         state.ResumeTiming();
                                     }
                                     ReferenceQuery reference(context().reference, sql.c_str());
                                     // Run on the reference connection after the loop, so that the
                                     // check costs no measured time.
                                     const std::int64_t expected = reference.run(query.values);
                                     state.SetLabel(std::to_string(rows) + " rows");
                                     if (rows != expected) {
                                         state.SkipWithError(("the list shows " + std::to_string(rows) +
                                                              " rows, SQLite finds " + std::to_string(expected))
                                                                 .c_str());
                                     }
                                     // Takes the fixed day away again for the benchmarks that
                                     // follow.
                                     setClockForTesting(nullptr);
                                     messagesShown(state);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// The end date is the last day wanted, whereas the SQL names the day after it as an excluded
// bound: '2018-12-31 18:30' sorts before '2019-01-01' and counts, '2019-01-01 08:00' does not.
const Query customYear{"caseQuery/custom_range_2018",
                       5,
                       QStringLiteral("2018年1月1日"),
                       QStringLiteral("2018年12月31日"),
                       "c.visit_date >= '2018-01-01' AND c.visit_date < '2019-01-01'",
                       {},
                       1000};

// A year of cases: the list moves a screen's worth to another place and repaints, reading the new rows.
void registerScrolling(std::vector<Target>& targets, std::vector<std::string>& order) {
    const std::string measure = "caseQuery/scroll_a_year_one_frame";
    targets.push_back({measure, 16, 0});
    order.push_back(measure);
    benchmark::RegisterBenchmark(
        programName(measure).c_str(),
        [](benchmark::State& state) {
            const int rows = runQuery(customYear);
            QApplication::processEvents();
            auto* list = queryWindow().findChild<QTableView*>(QStringLiteral("列表框_病例信息"));
            std::uint64_t step = 0;
            for (auto _ : state) {
                // Jumps through the list instead of moving row by row. With 10000 rows the factor
                // 7919 * 61 = 483059 gives rows 3059, 6118, 9177 and 2236. max keeps the divisor
                // from being 0 when the list is empty.
                const int row = static_cast<int>((++step * 7919 * 61) % static_cast<std::uint64_t>(std::max(rows, 1)));
                list->scrollTo(list->model()->index(row, 0), QAbstractItemView::PositionAtTop);
                // repaint() paints before it returns, whereas update() would leave the painting to
                // the event loop and out of the timing.
                list->viewport()->repaint();
            }
            state.SetLabel(std::to_string(rows) + " rows");
            messagesShown(state);
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// Once: a custom range while the index of the other forms of visit times is not built yet (the program
// builds it in idle time after start-up), which reads every visit time; then the index is built.
void registerFirstCustomRange(std::vector<std::string>& order) {
    const std::string measure = "caseQuery/custom_range_without_its_index";
    // Only order gets this measure; no Target is added for it.
    order.push_back(measure);
    benchmark::RegisterBenchmark(
        programName(measure).c_str(),
        [](benchmark::State& state) {
            for (auto _ : state) {
                // Dropping the index is preparation and stays out of the timing.
                state.PauseTiming();
                program().database.exec(QStringLiteral("DROP INDEX IF EXISTS visit_date_other_forms"));
                state.ResumeTiming();
                benchmark::DoNotOptimize(runQuery(customYear));
            }
            // Builds the index again at once, so that benchmarks after this one do not run without
            // it.
            program().database.exec(otherFormsIndexStatement(program().cursor, program().database));
            messagesShown(state);
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}

void registerOverview(std::vector<Target>& targets, std::vector<std::string>& order) {
    // Once: the overview while the index of the patients' gender is not built yet; then it is built.
    const std::string first = "overview/open_window_without_its_index";
    order.push_back(first);
    benchmark::RegisterBenchmark(
        programName(first).c_str(),
        [](benchmark::State& state) {
            for (auto _ : state) {
                state.PauseTiming();
                program().database.exec(QStringLiteral("DROP INDEX IF EXISTS patient_info_gender"));
                state.ResumeTiming();
                OverviewWindow window(program());
                benchmark::DoNotOptimize(window.contentText().size());
            }
            // Puts the dropped index back before overview/open_window, which is registered next.
            program().database.exec(genderIndexStatement(program().cursor, program().database));
            messagesShown(state);
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);

    const std::string measure = "overview/open_window";
    targets.push_back({measure, 300, 0});
    order.push_back(measure);
    benchmark::RegisterBenchmark(referenceName(measure).c_str(),
                                 [](benchmark::State& state) {
                                     ReferenceQuery patients(context().reference, "SELECT count(*) FROM patient_info");
                                     ReferenceQuery male(context().reference,
                                                         "SELECT count(*) FROM patient_info WHERE gender = 0");
                                     ReferenceQuery cases(context().reference, "SELECT count(*) FROM cases");
                                     for (auto _ : state) {
                                         benchmark::DoNotOptimize(patients.run());
                                         benchmark::DoNotOptimize(male.run());
                                         benchmark::DoNotOptimize(cases.run());
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(programName(measure).c_str(),
                                 [](benchmark::State& state) {
                                     QString text;
                                     for (auto _ : state) {
                                         OverviewWindow window(program());
                                         text = window.contentText();
                                     }
                                     // The count taken in prepareContext has to appear in the
                                     // window's text; a window that shows another total fails the
                                     // benchmark.
                                     const QString cases = QStringLiteral("病例总条数：%1条").arg(context().cases);
                                     if (!text.contains(cases)) state.SkipWithError("the overview counts differ");
                                     // Sections are counted from 0, so 2 picks the third line of
                                     // the text as the label.
                                     state.SetLabel(text.section(QStringLiteral("\r\n"), 2, 2).toStdString());
                                     messagesShown(state);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

}  // namespace

void registerCaseQueryBenchmarks(std::vector<Target>& targets, std::vector<std::string>& order) {
    // A space is 0x20 and '!' is 0x21, so the bounds enclose the texts that begin with the day and
    // a space: '2024-03-05 09:15' lies inside, '2024-03-06 08:00' and a bare '2024-03-05' outside.
    addQuery({"caseQuery/today", 0, {}, {}, "c.visit_date >= '2024-03-05 ' AND c.visit_date < '2024-03-05!'", {}, 50},
             targets, order);
    // Texts compare character by character, so '2024-03-31 23:59' is still below '2024-04'.
    addQuery({"caseQuery/this_month", 3, {}, {}, "c.visit_date >= '2024-03' AND c.visit_date < '2024-04'", {}, 50},
             targets, order);
    addQuery(customYear, targets, order);
    registerScrolling(targets, order);
    registerFirstCustomRange(order);
    registerOverview(targets, order);
}

}  // namespace qarn::bench
