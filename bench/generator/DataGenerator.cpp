#include "DataGenerator.h"

#include "BatchHandoff.h"
#include "SampleTexts.h"
#include "datastore/Database.h"
#include "datastore/Schema.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace qarn::bench {
namespace {

constexpr int fiftyCases = 50;
constexpr std::int64_t secondsPerDay = 86400;
constexpr std::int64_t mostCasesOfOnePatient = 400;

// Days since 1970-01-01 of a civil date and back (proleptic Gregorian); the generator works in
// local civil time throughout, as the program writes it.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int year, month, day, hour, minute, second;
};

Civil civilFromSeconds(std::int64_t seconds) {
    std::int64_t z = seconds / secondsPerDay + 719468;
    const std::int64_t inDay = seconds % secondsPerDay;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2));
    return {year,
            month,
            day,
            static_cast<int>(inDay / 3600),
            static_cast<int>(inDay / 60 % 60),
            static_cast<int>(inDay % 60)};
}

// Writes a non-negative number with at least `digits` digits at `out` and returns the end; millions
// of rows are formatted, and this is several times cheaper than snprintf.
char* putNumber(char* out, std::int64_t value, int digits = 1) {
    char reversed[24];
    int length = 0;
    do {
        reversed[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (length < digits) reversed[length++] = '0';
    while (length > 0) *out++ = reversed[--length];
    return out;
}

// The case-record number the program makes: y-m-d-h-m-s without leading zeros, then 100..999999.
std::string medicalRecordId(const Civil& t, std::int64_t random) {
    char text[64];
    char* end = text;
    for (const int part : {t.year, t.month, t.day, t.hour, t.minute}) {
        end = putNumber(end, part);
        *end++ = '-';
    }
    end = putNumber(end, t.second);
    end = putNumber(end, random);
    return std::string(text, end);
}

// The stored visit time: YYYY-MM-DD HH:MM:00, 19 characters.
constexpr int visitDateLength = 19;
void putVisitDate(char* out, const Civil& t) {
    out = putNumber(out, t.year, 4);
    *out++ = '-';
    out = putNumber(out, t.month, 2);
    *out++ = '-';
    out = putNumber(out, t.day, 2);
    *out++ = ' ';
    out = putNumber(out, t.hour, 2);
    *out++ = ':';
    out = putNumber(out, t.minute, 2);
    *out++ = ':';
    *out++ = '0';
    *out = '0';
}

// The treatment number: the year, then the number of the visit in that year as the digits of
// 100000 + number after the first one (five digits while the year has fewer than 900,000 visits).
int putTreatmentId(char* out, int year, std::int64_t numberInYear) {
    char* end = putNumber(out, year);
    char* number = end;
    end = putNumber(number, 100000 + numberInYear);
    std::copy(number + 1, end, number);
    return static_cast<int>(end - 1 - out);
}

// A moment during opening hours (8:00 to 17:59) of a day in the range.
std::int64_t clinicMoment(Random& random, std::int64_t firstDay, std::int64_t lastDay) {
    return random.between(firstDay, lastDay) * secondsPerDay + random.between(8 * 3600, 18 * 3600 - 1);
}

struct Patient {
    std::int64_t created = 0;
    std::string recordId;
    int age = 0;
    int casesLeft = 0;
    std::uint32_t firstDiagnosis = 0;
};

struct Visit {
    std::int64_t when;
    std::uint32_t patient;
    bool first;
    bool operator<(const Visit& other) const {
        return when != other.when ? when < other.when : patient < other.patient;
    }
};

// How many cases each patient has: at least one, most a few, some very many (a skewed
// distribution), fifty for the marked patient, summing to the total exactly.
std::vector<int> caseCounts(Random& random, std::int64_t patients, std::int64_t cases) {
    std::vector<int> counts(static_cast<std::size_t>(patients), 1);
    const std::int64_t marked = fiftyCasePatientNumber(patients) - 1;
    std::vector<double> weights(counts.size());
    double total = 0;
    for (double& weight : weights) {
        const double u = (static_cast<double>(random.next() >> 11) + 1.0) / 9007199254740993.0;
        weight = std::pow(u, -0.7);
        total += weight;
    }
    std::int64_t extra = cases - patients - (fiftyCases - 1);
    std::int64_t given = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (static_cast<std::int64_t>(i) == marked) continue;
        const auto share = static_cast<std::int64_t>(static_cast<double>(extra) * weights[i] / total);
        counts[i] += static_cast<int>(std::min(share, mostCasesOfOnePatient - 1));
        given += counts[i] - 1;
    }
    while (given < extra) {
        const auto at = static_cast<std::size_t>(random.between(0, patients - 1));
        if (static_cast<std::int64_t>(at) == marked || counts[at] >= mostCasesOfOnePatient) continue;
        ++counts[at];
        ++given;
    }
    counts[static_cast<std::size_t>(marked)] = fiftyCases;
    return counts;
}

// One case as the writing thread binds it: texts point into the pools and the patients, which
// outlive the insert; only the two texts made per case are held here.
struct CaseRow {
    static constexpr int pooledTexts = 10;  // chief complaint .. doctor, columns 2 to 11
    const std::string* texts[pooledTexts];
    const std::string* recordId;
    std::int64_t age;
    int treatmentIdLength;
    char treatmentId[24];
    char visitDate[visitDateLength];
};

constexpr std::size_t caseBatchRows = 4096;

// Runs on its own thread while the main thread writes: composes every case in visit order. It
// draws from `random` in the same order a single thread would, so the file stays the same.
void produceCaseRows(Random& random, const SampleTexts& texts, const std::vector<std::string>& doctors,
                     const std::vector<Patient>& patients, const std::vector<Visit>& visits,
                     BatchHandoff<CaseRow>& handoff) {
    auto batch = handoff.emptyBatch();
    int year = 0;
    std::int64_t numberInYear = 0;
    for (const Visit& visit : visits) {
        const Patient& patient = patients[visit.patient];
        const Civil when = civilFromSeconds(visit.when);
        if (when.year != year) {
            year = when.year;
            numberInYear = 0;
        }
        CaseRow& row = batch.emplace_back();
        row.treatmentIdLength = putTreatmentId(row.treatmentId, year, ++numberInYear);
        putVisitDate(row.visitDate, when);
        const std::string& diagnosis =
            visit.first ? texts.diagnoses[patient.firstDiagnosis] : random.pick(texts.diagnoses);
        row.texts[0] = &random.pick(texts.chiefComplaints);
        row.texts[1] = &random.pick(texts.presentIllnesses);
        row.texts[2] = &random.pick(texts.physicalExams);
        row.texts[3] = &random.pick(texts.pastHistories);
        row.texts[4] = &diagnosis;
        row.texts[5] = &random.pick(texts.treatmentPrinciples);
        row.texts[6] = &random.pick(texts.prescriptions);
        row.texts[7] = &random.pick(texts.doctorNotes);
        row.texts[8] = &random.pick(texts.remarks);
        row.texts[9] = &random.pick(doctors);
        row.recordId = &patient.recordId;
        row.age = patient.age + (visit.when - patient.created) / (365 * secondsPerDay);
        if (batch.size() == caseBatchRows) {
            if (!handoff.deliver(std::move(batch))) return;
            batch = handoff.emptyBatch();
        }
    }
    if (!batch.empty()) handoff.deliver(std::move(batch));
    handoff.finish();
}

// Wall and processor time of each step on stderr, to show where a full-size run spends its time.
class PhaseClock {
public:
    PhaseClock() : wall_(std::chrono::steady_clock::now()), cpu_(std::clock()) {}
    void lap(const char* phase) {
        const auto wall = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        std::fprintf(stderr, "qarn_generate: %-16s %7.2f s wall %7.2f s cpu\n", phase,
                     std::chrono::duration<double>(wall - wall_).count(),
                     static_cast<double>(cpu - cpu_) / CLOCKS_PER_SEC);
        wall_ = wall;
        cpu_ = cpu;
    }

private:
    std::chrono::steady_clock::time_point wall_;
    std::clock_t cpu_;
};

class Inserter {
public:
    Inserter(sqlite3* db, const char* sql) {
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    }
    ~Inserter() { sqlite3_finalize(stmt_); }
    bool valid() const { return stmt_ != nullptr; }
    void text(int index, const std::string& value) { text(index, value.data(), static_cast<int>(value.size())); }
    void text(int index, const char* value, int length) {
        sqlite3_bind_text(stmt_, index, value, length, SQLITE_STATIC);
    }
    void integer(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
    bool run() {
        const bool ok = sqlite3_step(stmt_) == SQLITE_DONE;
        sqlite3_reset(stmt_);
        return ok;
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

bool execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

std::int64_t fiftyCasePatientNumber(std::int64_t patients) {
    return patients / 2 + 1;
}

QString generateDatabase(const GeneratorOptions& options) {
    if (options.patients < 1 || options.cases < options.patients + fiftyCases - 1) {
        return QStringLiteral("需要至少 1 名患者，且病例数至少为患者数 + 49。");
    }
    PhaseClock clock;
    Random random(options.seed);
    const SampleTexts texts = makeSampleTexts(random, 4096);

    // Twenty years of clinic days, ending on a fixed day so that the same seed gives the same file.
    const std::int64_t lastDay = daysFromCivil(2025, 6, 30);
    const std::int64_t firstDay = lastDay - 20 * 365 - 4;

    std::vector<Patient> patients(static_cast<std::size_t>(options.patients));
    {
        std::vector<std::int64_t> created(patients.size());
        for (std::int64_t& moment : created) moment = clinicMoment(random, firstDay, lastDay);
        std::sort(created.begin(), created.end());
        const std::vector<int> counts = caseCounts(random, options.patients, options.cases);
        std::unordered_set<std::string> used;
        used.reserve(patients.size() * 2);
        for (std::size_t i = 0; i < patients.size(); ++i) {
            Patient& patient = patients[i];
            patient.created = created[i];
            const Civil when = civilFromSeconds(patient.created);
            do {
                patient.recordId = medicalRecordId(when, random.between(100, 999999));
            } while (!used.insert(patient.recordId).second);
            patient.age = static_cast<int>(random.between(3, 85));
            patient.casesLeft = counts[i];
            patient.firstDiagnosis = static_cast<std::uint32_t>(random.next() % texts.diagnoses.size());
        }
    }

    std::vector<Visit> visits;
    visits.reserve(static_cast<std::size_t>(options.cases));
    for (std::size_t i = 0; i < patients.size(); ++i) {
        const Patient& patient = patients[i];
        const auto index = static_cast<std::uint32_t>(i);
        // The first case is typed with the patient, at the minute the patient was created.
        visits.push_back({patient.created, index, true});
        for (int k = 1; k < patient.casesLeft; ++k) {
            const std::int64_t when = clinicMoment(random, patient.created / secondsPerDay, lastDay);
            visits.push_back({std::max(when, patient.created + 60), index, false});
        }
    }
    std::sort(visits.begin(), visits.end());
    clock.lap("plan");

    const QString partial = options.databaseFile + QStringLiteral(".partial");
    QDir().mkpath(QFileInfo(options.databaseFile).absolutePath());
    QFile::remove(partial);
    QFile::remove(partial + QStringLiteral("-journal"));
    {
        Database database;
        if (!openDatabaseFile(database, partial)) return QStringLiteral("数据库文件无法创建：") + partial;
        const QString failure = createMissingTables(database);
        if (!failure.isEmpty()) return failure;
        // Only here, for a file nobody else uses yet: no journal, no syncs, a large page cache. The
        // program's connection is defensive, which would keep the journal.
        database.connection().setFlag(ConnectionFlag::Defensive, false);
        sqlite3* db = database.connection().handle();
        execute(db,
                "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF; PRAGMA cache_size=-1500000;"
                "PRAGMA temp_store=MEMORY; PRAGMA locking_mode=EXCLUSIVE;");
        // The indexes are built once after the rows are in, from the schema's own statements.
        if (!execute(db,
                     "DROP INDEX uk_case_id1; DROP INDEX shouji1; DROP INDEX uk_case_id2; DROP INDEX jiuzhengriqi;"))
            return QStringLiteral("索引无法暂时删除。");
        if (!execute(db, "BEGIN")) return QStringLiteral("事务无法开始。");
        clock.lap("create");

        const std::vector<std::string> doctors{"张明华", "李淑芬", "王建国", "刘晓燕"};
        {
            Inserter insert(db,
                            "INSERT INTO doctors (name, gender, phone, employee_id, id_card, specialty) "
                            "VALUES (?, ?, ?, ?, ?, ?)");
            static const std::vector<std::string> specialties{"推拿科", "针灸科", "中医内科", "骨伤科"};
            for (std::size_t i = 0; i < doctors.size(); ++i) {
                const std::string phone = randomPhone(random);
                const std::string employee = "YS" + std::to_string(1001 + i);
                const std::string idCard = randomIdCard(random, static_cast<int>(random.between(1960, 1990)));
                insert.text(1, doctors[i]);
                insert.integer(2, static_cast<std::int64_t>(i % 2));
                insert.text(3, phone);
                insert.text(4, employee);
                insert.text(5, idCard);
                insert.text(6, specialties[i]);
                if (!insert.run()) return QStringLiteral("医师无法写入。");
            }
        }
        {
            Inserter insert(db,
                            "INSERT INTO patient_info (name, gender, age, nation, marital_status, phone, "
                            "id_card_no, address, occupation, medical_record_id, full_section) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            if (!insert.valid()) return QStringLiteral("患者插入语句无法准备。");
            for (const Patient& patient : patients) {
                const Civil when = civilFromSeconds(patient.created);
                const std::string name = randomName(random);
                const std::string phone = randomPhone(random);
                const std::string idCard = random.chance(80) ? randomIdCard(random, when.year - patient.age) : "";
                insert.text(1, name);
                insert.integer(2, random.between(0, 1));
                insert.integer(3, patient.age);
                insert.text(4, randomNation(random));
                insert.integer(5, patient.age < 22 ? 0 : random.between(0, 4));
                insert.text(6, phone);
                insert.text(7, idCard);
                insert.text(8, random.pick(texts.addresses));
                insert.text(9, randomOccupation(random));
                insert.text(10, patient.recordId);
                insert.text(11, texts.diagnoses[patient.firstDiagnosis]);
                if (!insert.run()) return QStringLiteral("患者无法写入。");
            }
        }
        clock.lap("patients");
        {
            Inserter insert(db,
                            "INSERT INTO cases (treatment_id, chief_complaint, present_illness, physical_exam, "
                            "past_history, diagnosis, treatment_principle, prescription_treatment, doctor_note, "
                            "remarks, doctor, visit_date, medical_record_id, age) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            if (!insert.valid()) return QStringLiteral("病例插入语句无法准备。");
            // Composing the cases is a third of the work; it runs beside the writing.
            BatchHandoff<CaseRow> handoff(4, caseBatchRows);
            std::thread producer(produceCaseRows, std::ref(random), std::cref(texts), std::cref(doctors),
                                 std::cref(patients), std::cref(visits), std::ref(handoff));
            bool written = true;
            while (written) {
                auto batch = handoff.next();
                if (batch.empty()) break;
                for (const CaseRow& row : batch) {
                    insert.text(1, row.treatmentId, row.treatmentIdLength);
                    for (int i = 0; i < CaseRow::pooledTexts; ++i) insert.text(2 + i, *row.texts[i]);
                    insert.text(12, row.visitDate, visitDateLength);
                    insert.text(13, *row.recordId);
                    insert.integer(14, row.age);
                    if (!insert.run()) {
                        written = false;
                        break;
                    }
                }
                handoff.giveBack(std::move(batch));
            }
            handoff.stop();
            producer.join();
            if (!written) return QStringLiteral("病例无法写入。");
        }
        clock.lap("cases");
        // Sorting index keys in pieces of about the cache's size is faster than in one piece of
        // hundreds of megabytes, and the table is read back in order either way.
        execute(db, "PRAGMA cache_size=-131072");
        for (const TableSchema& schema : programTables()) {
            if (schema.indexStatement.isEmpty()) continue;
            if (!execute(db, schema.indexStatement.toUtf8().constData())) return schema.indexFailureMessage;
            clock.lap(schema.name == QLatin1String("cases") ? "cases indexes" : "patient indexes");
        }
        if (!execute(db, "COMMIT")) return QStringLiteral("事务无法提交。");
        database.close();
        clock.lap("commit, close");
    }
    QFile::remove(options.databaseFile);
    if (!QFile::rename(partial, options.databaseFile)) return QStringLiteral("数据库文件无法改名：") + partial;
    return {};
}

}  // namespace qarn::bench
