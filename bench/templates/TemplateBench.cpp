// qarn_bench_templates [--templates N] [--phrases N] [Google Benchmark options]
// Case templates and quick phrases at clinic scale: the exchange file's import and export of
// 100,000 templates beside one INSERT … SELECT through SQLite, and the opening of the template
// windows and the phrase picker beside the query that reads their rows.
#include "Reference.h"
#include "SampleTexts.h"
#include "Offscreen.h"
#include "Summary.h"

#include "datastore/Schema.h"
#include "phrases/PhrasePickerWindow.h"
#include "records/ClinicRecords.h"
#include "records/TemplateExchange.h"
#include "templates/TemplatePickerWindow.h"
#include "templates/TemplateWindow.h"
#include "ui/Messages.h"

#include <sqlite3.h>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace qarn::bench {
namespace {

// The order matters: generate binds its ten texts to these columns by position, and the copies use
// the list on both the INSERT and the SELECT side. A column added here needs one more text and one
// more placeholder in generate.
const char* const copiedColumns =
    "chief_complaint, present_illness, physical_exam, past_history, diagnosis, treatment_principle, "
    "prescription_treatment, doctor_note, remarks, backup1";

// State that main fills and the benchmark callbacks read. They reach it through setup() because
// they are registered as lambdas without captures. The counts and file paths must be set before
// generate runs, and the counts also before registration, since they become part of the measures'
// names.
struct Setup {
    int templates = 100000;
    int phrases = 100000;
    // Just the path; the QTemporaryDir that owns the folder lives in main.
    QString folder;
    std::unique_ptr<ClinicRecords> records;  // the program's database with the templates and phrases
    QString exchangeFile;                    // an exchange file holding the same templates
    QString importTarget;                    // the program's way imports into this database
    QString referenceTarget;                 // and the reference into this one
    // Raised by the message handler in main and not set back between benchmarks, so one message
    // also marks the window benchmarks that run after it.
    int messages = 0;
};

// Built on the first call and alive until the process ends, which is longer than the application
// object and the temporary folder in main.
Setup& setup() {
    static Setup instance;
    return instance;
}

// Prints SQLite's own error text with the statement, so callers need only pass the bool on. SQLite
// allocates that text and it must go back through sqlite3_free, which ignores a null pointer.
bool exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok) std::fprintf(stderr, "sqlite: %s\n  in %s\n", error ? error : "?", sql.c_str());
    sqlite3_free(error);
    return ok;
}

// A connection as the program makes one: synchronous writes and the rollback journal.
sqlite3* openWriter(const QString& file) {
    sqlite3* db = nullptr;
    // The create flag lets a missing file come into being. The reference export depends on this,
    // as its old output is removed before each copy.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK ||
        !exec(db, "PRAGMA synchronous=FULL")) {
        // SQLite usually hands out a handle even when opening fails, so it is closed on this path
        // too; closing a null handle does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Returns -1 when the statement cannot be prepared or stepped, a value no count can have. The
// table name is joined into the text because SQLite does not accept a name as a bound parameter.
std::int64_t countRows(sqlite3* db, const char* table) {
    sqlite3_stmt* statement = nullptr;
    std::int64_t rows = -1;
    const std::string sql = std::string("SELECT count(*) FROM ") + table;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        rows = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return rows;
}

// A program database with every table, made the program's way.
bool makeProgramDatabase(const QString& file) {
    // The tables are attempted only after the file has opened, and an empty result from
    // createMissingTables counts as success.
    Database database;
    return openDatabaseFile(database, file) && createMissingTables(database).isEmpty();
}

// The templates composed from a clinic's phrases, and phrases of two tables: chief complaints spread
// over the seven body parts, remarks all under the first (the picker's worst case).
bool generate(Setup& s) {
    // Directory and file name are joined without a separator, so dataDirectory has to end with
    // one. The reference benchmarks and main build the same path and must keep naming the same
    // file.
    const QString programFile = s.records->dataDirectory + QStringLiteral("qarn_Case_data.db");
    sqlite3* db = openWriter(programFile);
    if (!db) return false;
    // The seed is fixed so that runs with equal counts work on the same data and their times can
    // be compared.
    Random random(20260615);
    const SampleTexts pools = makeSampleTexts(random, 400);
    sqlite3_stmt* insertTemplate = nullptr;
    sqlite3_stmt* insertPhrase = nullptr;
    // One transaction holds all the inserts. With synchronous=FULL each insert would otherwise be
    // a commit of its own, 200,000 of them at the default counts. If a step fails, COMMIT is not
    // reached and closing the connection rolls everything back. A statement that was not prepared
    // stays null, which sqlite3_finalize accepts.
    bool ok = exec(db, "BEGIN") &&
              sqlite3_prepare_v2(db,
                                 (std::string("INSERT INTO case_templates (") + copiedColumns +
                                  ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                     .c_str(),
                                 -1, &insertTemplate, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, "INSERT INTO chief_complaint_phrases (location, phrase) VALUES (?, ?)", -1,
                                 &insertPhrase, nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < s.templates; ++i) {
        // Kept by name because it is used twice: alone as the fifth text, and with the row's
        // number as the tenth. The first row, i = 0, gets its diagnosis followed by 1 in backup1.
        const std::string& diagnosis = random.pick(pools.diagnoses);
        const std::string texts[] = {random.pick(pools.chiefComplaints),
                                     random.pick(pools.presentIllnesses),
                                     random.pick(pools.physicalExams),
                                     random.pick(pools.pastHistories),
                                     diagnosis,
                                     random.pick(pools.treatmentPrinciples),
                                     random.pick(pools.prescriptions),
                                     random.pick(pools.doctorNotes),
                                     random.pick(pools.remarks),
                                     diagnosis + std::to_string(i + 1)};
        // SQLite numbers its parameters from 1, hence column + 1. SQLITE_TRANSIENT makes it copy
        // each text: a binding outlives the reset below, while the strings in texts end with this
        // iteration.
        for (int column = 0; column < 10; ++column)
            sqlite3_bind_text(insertTemplate, column + 1, texts[column].c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(insertTemplate) == SQLITE_DONE;
        // The statement has to be reset before the next round, as SQLite refuses to bind values to
        // one that has been stepped and not reset.
        sqlite3_reset(insertTemplate);
    }
    for (int i = 0; ok && i < s.phrases; ++i) {
        sqlite3_bind_int(insertPhrase, 1, static_cast<int>(random.between(0, 6)));
        sqlite3_bind_text(insertPhrase, 2, random.pick(pools.chiefComplaints).c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(insertPhrase) == SQLITE_DONE;
        sqlite3_reset(insertPhrase);
    }
    // Both statements are finalized on failure as well, because sqlite3_close does not close a
    // connection that still has prepared statements.
    sqlite3_finalize(insertTemplate);
    sqlite3_finalize(insertPhrase);
    // The remarks are copied from rows inserted a moment ago, which this connection already sees
    // inside its own transaction. Both phrase tables therefore end up with s.phrases rows.
    ok = ok &&
         exec(db, "INSERT INTO remark_phrases (location, phrase) SELECT 0, phrase FROM chief_complaint_phrases") &&
         exec(db, "COMMIT");
    sqlite3_close(db);
    if (!ok) return false;

    // The exchange file as an export of another clinic would be: the sixteen columns, ten filled.
    sqlite3* exchange = openWriter(s.exchangeFile);
    // The chain stops at the first failure. The plain CREATE TABLE needs a file without that
    // table, which the new temporary folder provides. The program's database was committed and
    // closed above, so attaching it finds all the templates, and ORDER BY rowid keeps their
    // sequence in the copy.
    ok = exchange &&
         exec(exchange,
              "CREATE TABLE case_templates (chief_complaint TEXT, present_illness TEXT, physical_exam TEXT, "
              "past_history TEXT, diagnosis TEXT, treatment_principle TEXT, prescription_treatment TEXT, "
              "doctor_note TEXT, remarks TEXT, department TEXT, backup1 TEXT, backup2 TEXT, backup3 TEXT, "
              "backup4 TEXT, backup5 TEXT, backup6 TEXT)") &&
         exec(exchange, "ATTACH '" + programFile.toStdString() + "' AS program") &&
         exec(exchange, std::string("INSERT INTO case_templates (") + copiedColumns + ") SELECT " + copiedColumns +
                            " FROM program.case_templates ORDER BY rowid");
    sqlite3_close(exchange);
    return ok && makeProgramDatabase(s.importTarget) && makeProgramDatabase(s.referenceTarget);
}

// Turns messages counted by the handler into a benchmark error, so that a time measured while the
// program was complaining is not reported as a good one.
bool noMessages(benchmark::State& state) {
    if (setup().messages == 0) return true;
    state.SkipWithError("the program showed a message");
    return false;
}

// Rows copied by one statement, on a connection of its own with the program's synchronous writes.
bool referenceCopy(const QString& target, const QString& source, bool createTable) {
    // The import target already has its tables and is called with createTable false; the export
    // writes a new file and passes true. There is no BEGIN, so the INSERT … SELECT is one implicit
    // transaction with a single commit, however many rows it copies.
    sqlite3* db = openWriter(target);
    bool ok = db;
    if (ok && createTable)
        ok = exec(db,
                  "CREATE TABLE IF NOT EXISTS case_templates (chief_complaint TEXT, present_illness TEXT, "
                  "physical_exam TEXT, past_history TEXT, diagnosis TEXT, treatment_principle TEXT, "
                  "prescription_treatment TEXT, doctor_note TEXT, remarks TEXT, department TEXT, backup1 TEXT, "
                  "backup2 TEXT, backup3 TEXT, backup4 TEXT, backup5 TEXT, backup6 TEXT)");
    ok = ok && exec(db, "ATTACH '" + source.toStdString() + "' AS src") &&
         exec(db, std::string("INSERT INTO case_templates (") + copiedColumns + ") SELECT " + copiedColumns +
                      " FROM src.case_templates ORDER BY rowid");
    sqlite3_close(db);
    return ok;
}

// Removes the rows but keeps the file and its tables, which the reference import relies on because
// it does not create them. A failed delete is printed by exec and shows later as too many rows.
void emptyTemplates(const QString& file) {
    sqlite3* db = openWriter(file);
    if (db) exec(db, "DELETE FROM case_templates");
    sqlite3_close(db);
}

// Counts through a connection of its own, so it sees what was committed to the file and not what a
// writer still holds. A file that cannot be opened gives -1, which the callers' comparison with
// s.templates treats as a mismatch.
std::int64_t templatesIn(const QString& file) {
    sqlite3* db = openReferenceConnection(QFile::encodeName(file).toStdString());
    const std::int64_t rows = db ? countRows(db, "case_templates") : -1;
    sqlite3_close(db);
    return rows;
}

// Each measure is registered twice, once under programName and once under referenceName. Its bare
// name goes into targets and order, which main hands to the summary after the run.
void registerExchange(std::vector<Target>& targets, std::vector<std::string>& order) {
    const std::string import = "templates/import_" + std::to_string(setup().templates);
    targets.push_back({import, 5000, 0});
    order.push_back(import);
    benchmark::RegisterBenchmark(programName(import).c_str(),
                                 [](benchmark::State& state) {
                                     Setup& s = setup();
                                     // Opened once, before timing begins, and kept for all
                                     // iterations. The reference, by contrast, opens its
                                     // connection inside the timed part.
                                     Database target;
                                     if (!openDatabaseFile(target, s.importTarget)) {
                                         state.SkipWithError("no import target");
                                         return;
                                     }
                                     for (auto _ : state) {
                                         // Emptying the table is not timed, but it has to happen
                                         // in each iteration. Otherwise, at the default count, the
                                         // second import would leave 200,000 rows and the check
                                         // after the loop would fail.
                                         state.PauseTiming();
                                         target.exec(QStringLiteral("DELETE FROM case_templates"));
                                         state.ResumeTiming();
                                         // The import file lives for one iteration with the clock
                                         // running, so constructing, opening, copying and
                                         // destroying it are all part of the measured time.
                                         TemplateImportFile file;
                                         if (file.open(s.exchangeFile) != TemplateImportFile::Opening::Opened ||
                                             file.appendTo(target).stored != s.templates) {
                                             state.SkipWithError("the import failed");
                                             return;
                                         }
                                     }
                                     // The program's connection is closed before the rows are
                                     // counted through another one. Since each iteration began
                                     // with an empty table, s.templates rows are expected here and
                                     // not three times as many.
                                     target.close();
                                     if (templatesIn(s.importTarget) != s.templates)
                                         state.SkipWithError("rows differ from the file's");
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(referenceName(import).c_str(),
                                 [](benchmark::State& state) {
                                     Setup& s = setup();
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         // This opens and closes a connection of its own while the
                                         // clock is stopped, so the timed copy finds an empty
                                         // table and no other writer.
                                         emptyTemplates(s.referenceTarget);
                                         state.ResumeTiming();
                                         if (!referenceCopy(s.referenceTarget, s.exchangeFile, false))
                                             state.SkipWithError("INSERT … SELECT failed");
                                     }
                                     if (templatesIn(s.referenceTarget) != s.templates)
                                         state.SkipWithError("rows differ from the file's");
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);

    const std::string exportMeasure = "templates/export_" + std::to_string(setup().templates);
    targets.push_back({exportMeasure, 5000, 0});
    order.push_back(exportMeasure);
    benchmark::RegisterBenchmark(programName(exportMeasure).c_str(),
                                 [](benchmark::State& state) {
                                     Setup& s = setup();
                                     const QString out = QDir(s.folder).filePath(QStringLiteral("exported.db"));
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         // Each export starts without an output file, so creating
                                         // it is timed too. On the first pass there is usually
                                         // nothing to remove, and the false returned for that does
                                         // not matter.
                                         QFile::remove(out);
                                         state.ResumeTiming();
                                         TemplateExportFile file;
                                         if (file.open(out) != TemplateExportFile::Opening::Opened ||
                                             file.appendTemplatesOf(s.records->database).stored != s.templates) {
                                             state.SkipWithError("the export failed");
                                             return;
                                         }
                                     }
                                     // The last TemplateExportFile has gone out of scope by now,
                                     // and the count comes from the file itself, not from what
                                     // appendTemplatesOf reported.
                                     if (templatesIn(out) != s.templates)
                                         state.SkipWithError("rows differ from the program's");
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(referenceName(exportMeasure).c_str(),
                                 [](benchmark::State& state) {
                                     Setup& s = setup();
                                     const QString out = QDir(s.folder).filePath(QStringLiteral("reference-export.db"));
                                     // This is the file that s.records->database also has open.
                                     // The copy attaches it as src and only reads from it.
                                     const QString programFile =
                                         s.records->dataDirectory + QStringLiteral("qarn_Case_data.db");
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         QFile::remove(out);
                                         state.ResumeTiming();
                                         if (!referenceCopy(out, programFile, true))
                                             state.SkipWithError("INSERT … SELECT failed");
                                     }
                                     if (templatesIn(out) != s.templates)
                                         state.SkipWithError("rows differ from the program's");
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
}

// Opening a window: made, shown, laid out and painted once, then closed. The rows its list holds
// are checked against the reference's.
template <typename Window>
void windowBenchmark(benchmark::State& state, std::function<std::unique_ptr<Window>()> make, const char* listName,
                     std::int64_t expectedRows) {
    // The first window of its kind loads styles and fonts once per process; that is not timed.
    make()->show();
    // The warm-up window was a temporary, destroyed at the end of the statement above; this
    // handles the events it left so that they do not fall into the first timed iteration.
    QApplication::processEvents();
    for (auto _ : state) {
        // The window is created and destroyed within the iteration, so tearing it down is timed
        // along with opening it. Calling show() leaves layout and painting to events, which
        // processEvents then delivers.
        std::unique_ptr<Window> window = make();
        window->show();
        QApplication::processEvents();
        // The view is found by its object name at any depth and is null if no view bears that
        // name. The names are Chinese, hence fromUtf8, and the template keyword is needed because
        // the type of window depends on Window.
        auto* list = window->template findChild<QAbstractItemView*>(QString::fromUtf8(listName));
        // The model's row count includes rows that are not scrolled into view, so this checks what
        // was loaded and not what was painted.
        if (!list || list->model()->rowCount() != expectedRows) {
            state.SkipWithError("the list holds other rows than the reference");
            return;
        }
        window->close();
    }
    noMessages(state);
}

void referenceBenchmark(benchmark::State& state, const char* sql, std::int64_t expectedRows) {
    sqlite3* db = openReferenceConnection(
        QFile::encodeName(setup().records->dataDirectory + QStringLiteral("qarn_Case_data.db")).toStdString());
    // The query object is built once before the loop, so the clock covers run() alone. Its result
    // is compared with the same number that windowBenchmark gets, which keeps the two sides
    // reading equally many rows.
    ReferenceQuery query(db, sql);
    for (auto _ : state) {
        if (query.run() != expectedRows) {
            state.SkipWithError("the reference read other rows");
            break;
        }
    }
    sqlite3_close(db);
}

void registerWindows(std::vector<Target>& targets, std::vector<std::string>& order) {
    // The suffix is the size of the whole table, not the number of rows shown: the default gives
    // templates/open_TemplateWindow_100000, although the window's list is expected to hold a
    // single page.
    const std::string suffix = "_" + std::to_string(setup().templates);
    const std::string templateWindow = "templates/open_TemplateWindow" + suffix;
    const std::string pickerWindow = "templates/open_TemplatePickerWindow" + suffix;
    for (const std::string& measure : {templateWindow, pickerWindow}) {
        targets.push_back({measure, 100, 0});
        order.push_back(measure);
    }
    // All windows are built on the one ClinicRecords in setup(), whose database main has already
    // opened, so opening the database is not part of the measurement.
    benchmark::RegisterBenchmark(programName(templateWindow).c_str(), [](benchmark::State& state) {
        windowBenchmark<TemplateWindow>(
            state, [] { return std::make_unique<TemplateWindow>(*setup().records); }, "列表框_模板信息",
            TemplateWindow::pageSize);
    })->Unit(benchmark::kMillisecond);
    // The LIMIT must equal TemplateWindow::pageSize, because the rows read are checked against it.
    // A change of page size needs the same change in this text.
    benchmark::RegisterBenchmark(referenceName(templateWindow).c_str(), [](benchmark::State& state) {
        referenceBenchmark(state,
                           "SELECT rowid, chief_complaint, present_illness, physical_exam, past_history, diagnosis, "
                           "treatment_principle, prescription_treatment, doctor_note, remarks, backup1 "
                           "FROM case_templates ORDER BY rowid LIMIT 50",
                           TemplateWindow::pageSize);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(programName(pickerWindow).c_str(), [](benchmark::State& state) {
        windowBenchmark<TemplatePickerWindow>(
            state, [] { return std::make_unique<TemplatePickerWindow>(*setup().records); }, "列表框_病例插入",
            TemplatePickerWindow::pageSize);
    })->Unit(benchmark::kMillisecond);
    // Here the LIMIT has to follow TemplatePickerWindow::pageSize in the same way.
    benchmark::RegisterBenchmark(referenceName(pickerWindow).c_str(), [](benchmark::State& state) {
        referenceBenchmark(state,
                           "SELECT rowid, chief_complaint, present_illness, physical_exam, past_history, diagnosis, "
                           "treatment_principle, prescription_treatment, doctor_note, remarks, backup1 "
                           "FROM case_templates ORDER BY rowid LIMIT 20",
                           TemplatePickerWindow::pageSize);
    })->Unit(benchmark::kMillisecond);

    // The picker opens on 头面部: one seventh of the chief complaints, or every remark.
    sqlite3* db = openReferenceConnection(
        QFile::encodeName(setup().records->dataDirectory + QStringLiteral("qarn_Case_data.db")).toStdString());
    ReferenceQuery firstPart(db, "SELECT phrase FROM chief_complaint_phrases WHERE location = 0");
    // The locations are drawn at random, so the share has to be counted: about 14,286 of 100,000
    // phrases, but seldom exactly. It is static because the lambdas below have no captures and run
    // after this function has returned.
    static const std::int64_t spreadRows = firstPart.run();
    sqlite3_close(db);
    const std::string phrases = std::to_string(setup().phrases);
    const std::string spread = "phrases/open_picker_" + phrases + "_over_seven_parts";
    const std::string single = "phrases/open_picker_" + phrases + "_in_one_part";
    for (const std::string& measure : {spread, single}) {
        targets.push_back({measure, 100, 0});
        order.push_back(measure);
    }
    // The second argument, 1, has to open the picker on the table that the reference below reads,
    // chief_complaint_phrases, as both are held to spreadRows.
    benchmark::RegisterBenchmark(programName(spread).c_str(), [](benchmark::State& state) {
        windowBenchmark<PhrasePickerWindow>(
            state, [] { return std::make_unique<PhrasePickerWindow>(*setup().records, 1); }, "列表框_短语", spreadRows);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(referenceName(spread).c_str(), [](benchmark::State& state) {
        referenceBenchmark(state, "SELECT phrase FROM chief_complaint_phrases WHERE location = 0 ORDER BY rowid",
                           spreadRows);
    })->Unit(benchmark::kMillisecond);
    // Here 8 has to go with remark_phrases. All its rows have location 0, so the list is expected
    // to hold every phrase and not a seventh of them.
    benchmark::RegisterBenchmark(programName(single).c_str(), [](benchmark::State& state) {
        windowBenchmark<PhrasePickerWindow>(
            state, [] { return std::make_unique<PhrasePickerWindow>(*setup().records, 8); }, "列表框_短语",
            setup().phrases);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(referenceName(single).c_str(), [](benchmark::State& state) {
        referenceBenchmark(state, "SELECT phrase FROM remark_phrases WHERE location = 0 ORDER BY rowid",
                           setup().phrases);
    })->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace qarn::bench

int main(int argc, char** argv) {
    using namespace qarn::bench;
    Setup& s = setup();
    // Collects the arguments meant for Google Benchmark, which expects the program's name in first
    // place. From "--templates 500 --benchmark_filter=x" only the name and the filter are left
    // here.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        // The value is taken only if another argument follows. A closing "--templates" without a
        // number goes into rest and is refused later as unrecognized.
        if (i + 1 < argc && std::strcmp(argv[i], "--templates") == 0)
            s.templates = std::atoi(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--phrases") == 0)
            s.phrases = std::atoi(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    // The folder and its contents are deleted when this object is destroyed. It is declared before
    // the application and therefore outlives it.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "qarn_bench_templates: no temporary folder\n");
        return 1;
    }
    // No display is needed: the windows are made offscreen, on a 1920 × 1080 screen.
    useOffscreenClinicScreen(folder.path());
    // Qt is told of one argument, the program's name, so it does not interpret the benchmark
    // options. QApplication keeps a reference to the count, so this has to be a variable that
    // lives as long as the application.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    // Answers each message at once, so no benchmark waits for a click that nobody can give. The
    // count is what noMessages looks at.
    qarn::setMessageHandlerForTesting([](const qarn::MessageRequest& request) {
        std::fprintf(stderr, "message: %s\n", request.text.toUtf8().constData());
        ++setup().messages;
        return qarn::MessageAnswer::Ok;
    });

    s.folder = folder.path();
    s.records = std::make_unique<qarn::ClinicRecords>(QDir(folder.path()).filePath(QStringLiteral("run")));
    // SQLite creates a missing database file but not a missing directory, so the directories have
    // to exist before the first database is opened.
    QDir().mkpath(s.records->dataDirectory);
    QDir().mkpath(s.records->resourceDirectory);
    // These paths have to be set before generate, which writes the exchange file and prepares both
    // import targets.
    s.exchangeFile = folder.filePath(QStringLiteral("exchange.db"));
    s.importTarget = folder.filePath(QStringLiteral("import-target.db"));
    s.referenceTarget = folder.filePath(QStringLiteral("reference-target.db"));
    const QString programFile = s.records->dataDirectory + QStringLiteral("qarn_Case_data.db");
    // The order is essential: the tables are made, generate fills them over its own connection,
    // and the program opens the finished file last. The first failure skips the remaining steps.
    if (!makeProgramDatabase(programFile) || !generate(s) ||
        !qarn::openDatabaseFile(s.records->database, programFile)) {
        std::fprintf(stderr, "qarn_bench_templates: the data could not be made\n");
        return 1;
    }
    // The shift by 20 bits divides by 1,048,576 and drops the remainder, so 52,428,800 bytes are
    // printed as 50.
    std::printf("data: %d templates, %d phrases in each of two tables (%lld MB exchange file)\n", s.templates,
                s.phrases, static_cast<long long>(QFile(s.exchangeFile).size() >> 20));
    std::printf("machine: %s, %d cores; Qt %s; SQLite %s\n", QSysInfo::prettyProductName().toUtf8().constData(),
                QThread::idealThreadCount(), qVersion(), sqlite3_libversion());

    std::vector<Target> targets;
    std::vector<std::string> order;
    // Registration comes after the data is made, since registerWindows already queries the phrase
    // table, and before RunSpecifiedBenchmarks, which runs what is registered by then.
    registerExchange(targets, order);
    registerWindows(targets, order);

    int benchmarkArgc = static_cast<int>(rest.size());
    // Initialize takes out the options it knows and lowers the count, so whatever remains beyond
    // the program's name is a mistyped option and ends the run with 2.
    benchmark::Initialize(&benchmarkArgc, rest.data());
    if (benchmark::ReportUnrecognizedArguments(benchmarkArgc, rest.data())) return 2;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary(targets, order);
    benchmark::Shutdown();
    // The records are held by the static Setup, which outlives main. They are released here, while
    // the application and the folder still exist.
    s.records.reset();
    qarn::setMessageHandlerForTesting(nullptr);
    return 0;
}
