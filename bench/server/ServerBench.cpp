// The clinic server's store at size: the program's own calls through PgRecordStore against the same
// query sent straight through libpq in the same run.
// Usage: qarn_server_bench --conninfo "<libpq connection string>" [--patients N] [--cases M] [--runs R]
// The database named in the connection string is filled once (its tables made by the program) and
// kept; a database that already holds N patients is used as it is.
#include "records/PatientQueries.h"
#include "server/PgConnection.h"
#include "records/RecordEvents.h"
#include "server/ChangeFeed.h"
#include "server/PgRecordStore.h"
#include "server/ServerSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace qarn {
namespace {

// The defaults describe the full-size database. An empty conninfo makes main print the usage text
// and stop.
struct Options {
    QString conninfo;
    qint64 patients = 1000000;
    qint64 cases = 5000000;
    int runs = 20;
};

double milliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The CPU time of the calling thread: on a machine shared with others' builds, what the program
// itself spent of the wall time.
double threadCpuMilliseconds() {
    // Only the difference of two readings on the same thread means anything. Time spent waiting
    // for the server does not count, since the thread is not running then. 2 s and 500,000,000 ns
    // give 2500 ms.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The median of `runs` timings of `work`.
double median(int runs, const std::function<void()>& work) {
    // With an even number of runs this is the upper of the two middle values: of 20 sorted times
    // it takes index 10, the eleventh. runs must be at least 1, or there is no element to return.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(milliseconds(timer));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The reference: the statement sent through libpq as it is, its rows fetched, nothing more.
double reference(PgConnection& connection, int runs, const char* sql, const QStringList& values) {
    // The vector of byte arrays owns the UTF-8 text and the pointers only point into it, so both
    // have to live until the last run is over. The values are converted once, outside the timing.
    std::vector<QByteArray> bytes;
    for (const QString& value : values) bytes.push_back(value.toUtf8());
    std::vector<const char*> pointers;
    for (const QByteArray& value : bytes) pointers.push_back(value.constData());
    return median(runs, [&] {
        // No parameter types are given, so the server infers them from the statement; the final 0
        // asks for the results as text. The call returns when the whole result has arrived. A
        // result has to be cleared even when it reports an error.
        PGresult* result = PQexecParams(connection.handle(), sql, static_cast<int>(pointers.size()), nullptr,
                                        pointers.data(), nullptr, nullptr, 0);
        if (PQresultStatus(result) != PGRES_TUPLES_OK) std::fprintf(stderr, "%s", PQerrorMessage(connection.handle()));
        PQclear(result);
    });
}

// The ratio is program time over libpq time: 30 ms against 20 ms prints 1.50, and a libpq time of
// zero prints 0.00 instead of dividing. The target is only printed, not checked. Flushing makes a
// row appear as soon as it is measured, even when the output goes to a file.
void report(const char* measure, double program, double libpq, const char* target) {
    std::printf("| %-34s | %10.2f | %10.2f | %5.2f | %-8s |\n", measure, program, libpq, libpq > 0 ? program / libpq : 0.0,
                target);
    std::fflush(stdout);
}

// Prints the server's message on failure, so callers can chain statements and stop at the first
// that fails.
bool run(PgConnection& connection, const char* sql) {
    if (connection.run(sql)) return true;
    std::fprintf(stderr, "%s\n", qPrintable(connection.lastError()));
    return false;
}

// Patients with realistic names and unique telephone numbers, cases spread over them; the stamping
// triggers are off while the rows go in (every row still gets its change number from the column's
// default), and the indexes are dropped and built again afterwards, which is timed.
bool generate(PgConnection& connection, const Options& options, double& indexSeconds) {
    // Expects empty tables that already have the schema's triggers and indexes. indexSeconds is
    // written only once all indexes are back. This timer covers the whole filling, the second one
    // further down only the indexes.
    QElapsedTimer timer;
    timer.start();
    const QByteArray patients = QByteArray::number(options.patients);
    const QByteArray cases = QByteArray::number(options.cases);
    // Names repeat after 10 × 12 × 8 = 960 rows; SQL arrays start at 1, hence the 1 +. Row 135
    // takes entries 6, 2 and 2: 陈芳华. The telephone number is i × 7919 modulo 1,000,000,000, padded
    // to nine digits, so row 1 gets 13000007919. 7919 shares no factor with the modulus, so
    // numbers stay distinct up to a billion rows. The product needs bigint, as it passes the int
    // range after about 271,000 rows.
    const QByteArray patientInsert =
        "INSERT INTO patient_info (name, gender, age, nation, marital_status, phone, id_card_no, address, occupation, "
        "medical_record_id, full_section) SELECT "
        "(array['张','王','李','赵','刘','陈','杨','黄','周','吴'])[1 + i % 10] || "
        "(array['伟','芳','娜','敏','静','强','磊','洋','艳','军','勇','杰'])[1 + (i / 10) % 12] || "
        "(array['','华','明','丽','平','红','春','文'])[1 + (i / 120) % 8], "
        "i % 2, 20 + i % 60, '汉族', 1, '13' || lpad(((i::bigint * 7919) % 1000000000)::text, 9, '0'), "
        "'1101051990' || lpad((i % 100000000)::text, 8, '0'), '北京市海淀区中关村大街' || (i % 300) || '号', '职员', "
        "'R' || i, '' FROM generate_series(1, " + patients + ") AS i";
    // Visits are two minutes apart, so case 5,000,000 falls on 2024-07-05 18:40. The large
    // multiplier scatters neighbouring cases over the patients, and the 1 + keeps the result
    // within R1 to the last patient: with 1,000,000 patients, case 1 belongs to R435762.
    const QByteArray caseInsert =
        "INSERT INTO cases (treatment_id, chief_complaint, present_illness, physical_exam, past_history, diagnosis, "
        "treatment_principle, prescription_treatment, doctor_note, remarks, doctor, visit_date, medical_record_id, age) "
        "SELECT 'T' || c, '腰痛' || (c % 30) || '天，活动受限', '患者自述' || (c % 30) || '天前劳累后出现腰部疼痛', "
        "'腰椎压痛，直腿抬高试验阴性', '无', '腰肌劳损', '舒筋活络', '推拿、针灸，每日一次', '', '', '王医生', "
        "to_char(timestamp '2005-07-01 08:00' + (c * interval '2 minutes'), 'YYYY-MM-DD HH24:MI:SS'), "
        "'R' || (1 + (c::bigint * 2654435761) % " + patients + "), 40 FROM generate_series(1, " + cases + ") AS c";
    // The unique index belongs to a constraint and can only be dropped through it. Whatever is
    // dropped here has to be made again below with the same name and columns, or the searches are
    // measured without it.
    if (!run(connection, "ALTER TABLE patient_info DISABLE TRIGGER USER") ||
        !run(connection, "ALTER TABLE cases DISABLE TRIGGER USER") ||
        !run(connection, "ALTER TABLE patient_info DROP CONSTRAINT patient_info_medical_record_id_key") ||
        !run(connection, "DROP INDEX patient_info_phone, patient_info_change_seq, cases_medical_record_id, "
                         "cases_visit_date, cases_change_seq") ||
        !run(connection, patientInsert.constData()) || !run(connection, caseInsert.constData()))
        return false;
    std::fprintf(stderr, "rows stored in %.1f s\n", milliseconds(timer) / 1000);
    QElapsedTimer indexTimer;
    indexTimer.start();
    if (!run(connection, "ALTER TABLE patient_info ADD CONSTRAINT patient_info_medical_record_id_key UNIQUE "
                         "(medical_record_id)") ||
        !run(connection, "CREATE INDEX patient_info_phone ON patient_info (phone)") ||
        !run(connection, "CREATE INDEX patient_info_change_seq ON patient_info (change_seq)") ||
        !run(connection, "CREATE INDEX cases_medical_record_id ON cases (medical_record_id, id)") ||
        !run(connection, "CREATE INDEX cases_visit_date ON cases (visit_date)") ||
        !run(connection, "CREATE INDEX cases_change_seq ON cases (change_seq)"))
        return false;
    indexSeconds = milliseconds(indexTimer) / 1000;
    // VACUUM cannot run inside a transaction block, so the connection must not have one open here.
    // The analysis gives the planner statistics on the new rows before anything is measured.
    const bool ok = run(connection, "ALTER TABLE patient_info ENABLE TRIGGER USER") &&
                    run(connection, "ALTER TABLE cases ENABLE TRIGGER USER") && run(connection, "VACUUM ANALYZE");
    std::fprintf(stderr, "generated in %.1f s\n", milliseconds(timer) / 1000);
    return ok;
}

// Returns 1 when the connection, the schema or the data cannot be prepared. A search that fails
// later prints a message, and the run goes on to the next measure.
int runBench(const Options& options) {
    auto connection = std::make_unique<PgConnection>();
    if (!connection->open(options.conninfo)) {
        std::fprintf(stderr, "%s\n", qPrintable(connection->lastError()));
        return 1;
    }
    // An empty text means success.
    const QString schemaError = createServerSchema(*connection);
    if (!schemaError.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(schemaError));
        return 1;
    }
    // Stays at -1 when the database was already filled, and the closing line on the index build is
    // then left out.
    double indexSeconds = -1;
    const PgResult counted = connection->exec("SELECT count(*) FROM patient_info");
    // Three cases: the wanted number of patients is used as it is, an empty table is filled, and
    // any other number is refused, so rows are not added to a database with other contents.
    if (counted.number(0, 0) != options.patients) {
        if (counted.number(0, 0) != 0) {
            std::fprintf(stderr, "the database holds another number of patients; use an empty one\n");
            return 1;
        }
        if (!generate(*connection, options, indexSeconds)) return 1;
    }
    // Taken before the original connection is moved into the store, after which that pointer is
    // empty. The events object is declared before the store that holds its address, so it is
    // destroyed after it.
    auto reference_connection = connection->duplicate();
    RecordEvents events;
    PgRecordStore store(std::move(connection), &events);
    if (!store.createMissingTables()) return 1;

    std::printf("%lld patients, %lld cases; median of %d runs, milliseconds\n\n",
                static_cast<long long>(options.patients), static_cast<long long>(options.cases), options.runs);
    std::printf("| %-34s | %10s | %10s | %5s | %-8s |\n|%s|%s|%s|%s|%s|\n", "Measure", "program", "libpq", "ratio",
                "target", "------------------------------------", "------------", "------------", "-------",
                "----------");

    // The page number is set again inside each run, so all runs ask for the first page.
    const double firstPage = median(options.runs, [&] {
        int next = 1;
        if (!store.nextPatientPage(next)) std::fprintf(stderr, "first page failed\n");
    });
    report("first page (20 patients)", firstPage,
           reference(*reference_connection, options.runs,
                     "SELECT id, name, gender, phone, medical_record_id, full_section FROM patient_info ORDER BY id "
                     "OFFSET 0 LIMIT 20",
                     {}),
           "< 50");

    // Read from a stored patient about halfway through the table, so the exact search has a row to
    // find.
    const QString phone = store.patientRowReader()(options.patients / 2)->phone;
    const double exact = median(options.runs, [&] {
        const auto found = store.searchPatients(phone, PatientSearchMode::Exact);
        if (!found || found->rowids.empty()) std::fprintf(stderr, "exact search found nothing\n");
    });
    report("exact search (telephone)", exact,
           reference(*reference_connection, options.runs,
                     "SELECT id, name, gender, phone, medical_record_id, full_section FROM patient_info WHERE phone = $1 "
                     "ORDER BY id LIMIT 1",
                     {phone}),
           "< 20");

    // Fuzzy searches: the pass over the table the store makes until its index is built, then the
    // index built behind the program, then the same searches through the index.
    const char* fuzzyReference =
        "SELECT id, name, gender, phone, medical_record_id, full_section FROM patient_info "
        "WHERE strpos(phone, $1) > 0 OR strpos(name, $1) > 0 ORDER BY id";
    // A pass over the whole table is slow, so it gets a quarter of the runs but at least three: 20
    // runs give 5, and 8 runs give 3.
    const int scanRuns = std::max(3, options.runs / 4);
    const auto fuzzyRun = [&](const QString& text) {
        return median(scanRuns, [&] {
            if (!store.searchPatients(text, PatientSearchMode::NameOrPhone)) std::fprintf(stderr, "fuzzy search failed\n");
        });
    };
    // Among the generated rows this name belongs to row 153 and every 960th after it, which is
    // 1,042 of 1,000,000 patients.
    const QString fuzzy = QStringLiteral("赵敏华");
    report("fuzzy search before the index", fuzzyRun(fuzzy),
           reference(*reference_connection, scanRuns, fuzzyReference, {fuzzy}), "report");

    // The build runs on a thread of its own; the program's idle slices only look whether it is done.
    QElapsedTimer buildTimer;
    // These steps have to come after the measure above, which is meant to run without the index.
    // The loop sleeps 10 ms between looks, so the time can come out longer than the build by about
    // one such pause.
    buildTimer.start();
    while (!store.prepareFuzzySearchStep(15)) QThread::msleep(10);
    const double buildTime = milliseconds(buildTimer);
    report("search index build (all patients)", buildTime,
           reference(*reference_connection, 1, "SELECT id, phone, name, medical_record_id FROM patient_info ORDER BY id",
                     {}),
           "report");
    QStringList indexCpu;
    // A two-character name, a piece of a telephone number and the full name from above. 张伟 begins
    // the name of every 120th generated row, 8,333 of 1,000,000, so it returns more rows than the
    // full name.
    for (const QString& text : {QStringLiteral("张伟"), QStringLiteral("1391"), fuzzy}) {
        // An untimed search that supplies the row count for the label; -1 marks a failed one.
        const auto found = store.searchPatients(text, PatientSearchMode::NameOrPhone);
        const QByteArray label = QStringLiteral("fuzzy \"%1\" (%2 rows), index")
                                     .arg(text)
                                     .arg(found ? static_cast<qsizetype>(found->rowids.size()) : -1)
                                     .toUtf8();
        // Gets one entry per run from inside the timed function, so the wall time and the CPU time
        // come from the same searches.
        std::vector<double> cpuTimes;
        const double indexed = median(options.runs, [&] {
            const double cpuStart = threadCpuMilliseconds();
            if (!store.searchPatients(text, PatientSearchMode::NameOrPhone)) std::fprintf(stderr, "fuzzy search failed\n");
            cpuTimes.push_back(threadCpuMilliseconds() - cpuStart);
        });
        std::sort(cpuTimes.begin(), cpuTimes.end());
        // The reference still reads the whole table, since strpos cannot use an ordinary index,
        // and so it keeps to the smaller number of runs.
        report(label.constData(), indexed, reference(*reference_connection, scanRuns, fuzzyReference, {text}), "< 50");
        indexCpu.push_back(QStringLiteral("%1: %2 ms CPU").arg(text).arg(cpuTimes[cpuTimes.size() / 2], 0, 'f', 2));
    }

    // Another workstation changes 1,000 cases; this one catches up. The reference reads the same
    // changed rows of the one table that changed.
    auto other = reference_connection->duplicate();
    std::vector<double> programTimes;
    std::vector<double> libpqTimes;
    for (int i = 0; i < 5; ++i) {
        // Has to be read before the update: the reference then selects exactly the rows with a
        // higher change number.
        const std::int64_t before = latestChange(*reference_connection).value_or(0);
        // Runs before the timer starts, so only the catching up is measured. All rounds touch the
        // same 1,000 newest cases and lengthen their remarks by one dot, which stays in the
        // database.
        run(*other, "UPDATE cases SET remarks = remarks || '.' WHERE id IN (SELECT id FROM cases ORDER BY id DESC "
                    "LIMIT 1000)");
        QElapsedTimer timer;
        timer.start();
        store.checkForOutsideChanges();
        programTimes.push_back(milliseconds(timer));
        libpqTimes.push_back(reference(*reference_connection, 1,
                                       "SELECT 'cases', id, change_seq FROM cases WHERE change_seq > $1 ORDER BY 3",
                                       {QString::number(before)}));
    }
    std::sort(programTimes.begin(), programTimes.end());
    std::sort(libpqTimes.begin(), libpqTimes.end());
    // Index 2 is the middle of the five sorted rounds.
    report("catch-up after 1,000 changes", programTimes[2], libpqTimes[2], "report");
    std::printf("\nfuzzy searches through the index, median CPU time of the program's thread: %s\n",
                qPrintable(indexCpu.join(QStringLiteral(", "))));
    if (indexSeconds >= 0) std::printf("index build after generation: %.1f s\n", indexSeconds);
    return 0;
}

}  // namespace
}  // namespace qarn

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qarn::Options options;
    const QStringList arguments = app.arguments();
    // Arguments are read in pairs of key and value. A last key without a value is ignored, and so
    // is an unknown key together with its value. Text that is not a number is read as 0.
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& key = arguments[i];
        const QString& value = arguments[i + 1];
        if (key == QLatin1String("--conninfo")) options.conninfo = value;
        else if (key == QLatin1String("--patients")) options.patients = value.toLongLong();
        else if (key == QLatin1String("--cases")) options.cases = value.toLongLong();
        else if (key == QLatin1String("--runs")) options.runs = value.toInt();
    }
    // Code 2 stands for wrong usage, while runBench returns 1 for a failed setup.
    if (options.conninfo.isEmpty()) {
        std::fprintf(stderr, "usage: qarn_server_bench --conninfo CONNINFO [--patients N] [--cases M] [--runs R]\n");
        return 2;
    }
    return qarn::runBench(options);
}
