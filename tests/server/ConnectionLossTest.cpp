#include "records/RecordEvents.h"
#include "records/RecordStore.h"
#include "records/StoreFailureText.h"
#include "server/PgConnection.h"
#include "server/PgRecordStore.h"
#include "server/ServerSchema.h"
#include "support/SamplePatient.h"
#include "support/ServerDatabase.h"
#include "support/WaitFor.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qarn {
namespace {

// Where the connection breaks when a COMMIT passes through the relay. AfterCommitServerEnds: the
// server commits, its answer is lost, and then the server ends the connection with its own message.
enum class Cut { None, BeforeCommit, AfterCommit, AfterCommitServerEnds };

int unixSocket(const std::string& path, bool listening) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if (listening) {
        if (::bind(fd, raw, sizeof(address)) != 0 || ::listen(fd, 16) != 0) return -1;
    } else if (::connect(fd, raw, sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What each server process sends its client when the server is stopped at once: a NoticeResponse.
const std::string immediateStopNotice = [] {
    using namespace std::string_literals;
    const std::string fields =
        "SWARNING\0VWARNING\0C57P01\0"
        "Mterminating connection due to immediate shutdown command\0\0"s;
    const std::uint32_t length = htonl(static_cast<std::uint32_t>(fields.size() + 4));
    return "N"s + std::string(reinterpret_cast<const char*>(&length), 4) + fields;
}();

// A relay between the program and the test cluster on a Unix socket of its own, which breaks the
// connection when told to: before the server sees the next COMMIT (the server rolls the
// transaction back), or after the server received it, without passing on the server's answer.
class BreakingRelay {
public:
    BreakingRelay(const QString& serverFolder, const QString& port) {
        serverPath_ = (serverFolder + QStringLiteral("/.s.PGSQL.") + port).toStdString();
        listener_ = unixSocket((folder_.path() + QStringLiteral("/.s.PGSQL.") + port).toStdString(), true);
        accepting_ = std::thread([this] { acceptLoop(); });
    }
    ~BreakingRelay() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        accepting_.join();
        std::lock_guard lock(mutex_);
        for (std::thread& pump : pumps_) pump.join();
    }
    QString folder() const { return folder_.path(); }
    void cutAtNextCommit(Cut cut) { cut_ = cut; }
    // Every connection through the relay breaks and new ones are refused, as when the server is
    // stopped at once (`pg_ctl stop -m immediate`), until it comes back.
    void setServerDown(bool down) { down_ = down; }
    // While refusing, a new connection is closed at once, as by a server that cannot be reached.
    void refuseConnections(bool refusing) { refusing_ = refusing; }
    bool cutHappened() const { return cut_ == Cut::None; }
    // Run once the server's answer to a COMMIT was dropped, to end the server's side of it.
    void onAnswerDropped(std::function<void()> action) { answerDropped_ = std::move(action); }

private:
    void acceptLoop() {
        while (!stopping_) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            if (down_ || refusing_) {
                ::close(client);
                continue;
            }
            const int server = unixSocket(serverPath_, false);
            if (server < 0) {
                ::close(client);
                continue;
            }
            std::lock_guard lock(mutex_);
            pumps_.emplace_back([this, client, server] { pump(client, server); });
        }
    }

    void pump(int client, int server) {
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        char buffer[65536];
        while (!stopping_) {
            const int ready = ::poll(fds, 2, 100);
            if (down_) {
                // A server stopped at once says so to each client before its connections close.
                (void)::send(client, immediateStopNotice.data(), immediateStopNotice.size(), MSG_NOSIGNAL);
                break;
            }
            if (ready <= 0) continue;
            if (fds[0].revents) {
                const ssize_t n = ::read(client, buffer, sizeof(buffer));
                if (n <= 0) break;
                const Cut cut = cut_;
                if (cut != Cut::None && std::string_view(buffer, static_cast<std::size_t>(n)).find("COMMIT") !=
                                            std::string_view::npos) {
                    if (cut == Cut::AfterCommit) {
                        (void)::write(server, buffer, static_cast<std::size_t>(n));
                        // The server commits and answers; the answer is never passed on.
                        std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    }
                    cut_ = Cut::None;
                    if (cut == Cut::AfterCommitServerEnds) {
                        (void)::write(server, buffer, static_cast<std::size_t>(n));
                        (void)::read(server, buffer, sizeof(buffer));
                        // What the server says as it ends the connection does reach the program.
                        answerDropped_();
                        continue;
                    }
                    break;
                }
                if (::write(server, buffer, static_cast<std::size_t>(n)) != n) break;
            }
            if (fds[1].revents) {
                const ssize_t n = ::read(server, buffer, sizeof(buffer));
                if (n <= 0 || ::write(client, buffer, static_cast<std::size_t>(n)) != n) break;
            }
        }
        ::close(client);
        ::close(server);
    }

    QTemporaryDir folder_{QStringLiteral("/tmp/qarn-relay-XXXXXX")};
    std::string serverPath_;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> down_{false};
    std::atomic<Cut> cut_{Cut::None};
    std::atomic<bool> refusing_{false};
    std::function<void()> answerDropped_;
    std::thread accepting_;
    std::mutex mutex_;
    std::vector<std::thread> pumps_;
};

QString valueOf(const QString& connectionString, const QString& key) {
    return QRegularExpression(QStringLiteral("(?:^|\\s)%1=(\\S+)").arg(key)).match(connectionString).captured(1);
}

class ConnectionLossTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(database.ready()) << database.error().toStdString();
        auto schema = database.connect();
        ASSERT_EQ(createServerSchema(*schema), QString());
        const QString direct = database.connectionString();
        relay = std::make_unique<BreakingRelay>(valueOf(direct, QStringLiteral("host")),
                                                valueOf(direct, QStringLiteral("port")));
        auto relayed = std::make_unique<PgConnection>();
        relayedString = direct;
        relayedString.replace(QRegularExpression(QStringLiteral("host=\\S+")), QStringLiteral("host=") + relay->folder());
        relayedString += QStringLiteral(" application_name=") + relayedApplication;
        ASSERT_TRUE(relayed->open(relayedString)) << relayed->lastError().toStdString();
        store = std::make_unique<PgRecordStore>(std::move(relayed), &events);
        ASSERT_TRUE(store->createMissingTables());
        other = std::make_unique<PgRecordStore>(database.connect());
        Patient patient = test::samplePatient();
        ASSERT_TRUE(store->addPatientWithFirstCase(patient, test::sampleVisit()).ok());
        number = patient.medicalRecordId;
        key = store->patientVisits(number)->front().key;
    }

    QString storedDiagnosis() { return other->findCase(key)->texts[diagnosisText]; }

    // Names the server processes of the relayed connection.
    inline static const QString relayedApplication = QStringLiteral("qarn_relayed");
    test::ServerDatabase database;
    RecordEvents events;
    std::unique_ptr<BreakingRelay> relay;
    QString relayedString;
    std::unique_ptr<PgRecordStore> store;
    std::unique_ptr<PgRecordStore> other;
    QString number;
    RecordKey key = 0;
};

// The connection breaks while a save commits: the answer says what the server holds, learnt on a
// new connection, and the next save goes through without the user doing anything.
TEST_F(ConnectionLossTest, SaveBrokenAtCommitSaysWhetherItWasStored) {
    const struct {
        Cut cut;
        bool stored;
        const char* where;
    } cases[] = {{Cut::BeforeCommit, false, "before COMMIT"},
                 {Cut::AfterCommit, true, "after COMMIT"},
                 {Cut::AfterCommitServerEnds, true, "after COMMIT, then the server ends the connection"}};
    relay->onAnswerDropped([this] {
        database.connect()->run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = $1",
                                PgParams().add(relayedApplication));
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const QString before = storedDiagnosis();
        CaseRecord edited = *store->findCaseForEditing(key);
        edited.texts[diagnosisText] = before + QStringLiteral("+");
        relay->cutAtNextCommit(c.cut);
        const StoreStatus saved = store->editCase(key, edited);
        EXPECT_TRUE(relay->cutHappened());
        EXPECT_EQ(saved.ok(), c.stored) << saved.error().toStdString();
        if (!c.stored) {
            EXPECT_EQ(saved.failureKind(), StoreFailure::NotStored);
        }
        EXPECT_EQ(storedDiagnosis(), c.stored ? edited.texts[diagnosisText] : before);
    }
    CaseRecord again = *store->findCaseForEditing(key);
    again.texts[diagnosisText] = QStringLiteral("连接恢复后保存");
    EXPECT_TRUE(store->editCase(key, again));
    EXPECT_EQ(storedDiagnosis(), QStringLiteral("连接恢复后保存"));
}

// The connection breaks after the last statement of a save and before its COMMIT is sent: libpq
// can then still read the connection as open, yet the server rolled the save back.
TEST_F(ConnectionLossTest, ConnectionBrokenJustBeforeCommitIsNotStored) {
    PgConnection& connection = store->connection();
    const QString before = storedDiagnosis();
    {
        PgWriteTransaction save(connection);
        ASSERT_TRUE(connection.run("UPDATE cases SET diagnosis = 'x' WHERE id = $1",
                                   PgParams().add(static_cast<std::int64_t>(key))));
        relay->setServerDown(true);
        QThread::msleep(300);
        relay->setServerDown(false);
        EXPECT_FALSE(save.commit());
    }
    EXPECT_EQ(connection.lastWriteLoss(), WriteLoss::NotStored);
    EXPECT_EQ(storedDiagnosis(), before);
}

// The server was restarted at once while the program sat idle: the next read or save goes through
// on a new connection, without the user being told of a break that is over.
TEST_F(ConnectionLossTest, ReadOrSaveAfterTheServerRestartedGoesThrough) {
    CaseRecord edited = *store->findCaseForEditing(key);
    edited.texts[diagnosisText] = QStringLiteral("重启后保存");
    const auto restart = [this] {
        relay->setServerDown(true);
        QThread::msleep(300);
        relay->setServerDown(false);
    };
    restart();
    const auto read = store->findPatient(number);
    EXPECT_TRUE(read) << read.error().toStdString();
    restart();
    const StoreStatus saved = store->editCase(key, edited);
    EXPECT_TRUE(saved.ok()) << saved.error().toStdString();
    EXPECT_EQ(storedDiagnosis(), QStringLiteral("重启后保存"));
}

// While the server cannot be reached, every read says so (the windows then keep what they show and
// tell the user); once it answers again the store reconnects by itself and is up to date.
TEST_F(ConnectionLossTest, ReadsWhileTheServerIsDownSaySoAndTheStoreRecovers) {
    ASSERT_TRUE(test::waitFor([&] { return store->prepareFuzzySearchStep(15); }, 20000));
    relay->setServerDown(true);
    const struct {
        const char* read;
        std::function<StoreFailure()> failure;
    } reads[] = {
        {"list page",
         [&] {
             int next = 1;
             return store->nextPatientPage(next).failureKind();
         }},
        {"exact search",
         [&] { return store->searchPatients(QStringLiteral("13800001111"), PatientSearchMode::Exact).failureKind(); }},
        {"fuzzy search",
         [&] { return store->searchPatients(QStringLiteral("张"), PatientSearchMode::NameOrPhone).failureKind(); }},
        {"patient", [&] { return store->findPatient(number).failureKind(); }},
        {"visits", [&] { return store->patientVisits(number).failureKind(); }},
        {"case", [&] { return store->findCase(key).failureKind(); }},
        {"counts", [&] { return store->countRecords().failureKind(); }},
        {"doctors", [&] { return store->doctorRows().failureKind(); }},
        {"doctor count", [&] { return store->doctorCount().failureKind(); }},
        {"phrases", [&] { return store->phraseRows(1).failureKind(); }},
        {"templates", [&] { return store->templateRows(1, 20).failureKind(); }},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.read);
        EXPECT_EQ(read.failure(), StoreFailure::Unreachable);
    }
    EXPECT_FALSE(storeFailureText(StoreFailure::Unreachable).isEmpty());

    Patient meanwhile = test::samplePatient();
    meanwhile.medicalRecordId = QStringLiteral("MEANWHILE");
    meanwhile.name = QStringLiteral("断线时挂号");
    CaseRecord visit = test::sampleVisit();
    visit.medicalRecordId = meanwhile.medicalRecordId;
    ASSERT_TRUE(other->addPatientWithFirstCase(meanwhile, visit).ok());
    std::set<int> listsReread;
    const auto lists = {&RecordEvents::patientsChanged, &RecordEvents::casesChanged, &RecordEvents::doctorsChanged,
                        &RecordEvents::phrasesChanged, &RecordEvents::templatesChanged};
    int list = 0;
    for (auto changed : lists)
        QObject::connect(&events, changed, [&listsReread, list = list++] { listsReread.insert(list); });
    relay->setServerDown(false);
    // Reconnecting is tried at most once a second. Once back, every list is read again, even those
    // that no change touched: a window may have failed to read its list during the break.
    QThread::msleep(1100);
    store->checkForOutsideChanges();
    EXPECT_EQ(listsReread.size(), lists.size());
    const auto rows = store->searchPatients(QStringLiteral("断线"), PatientSearchMode::NameOrPhone);
    ASSERT_TRUE(rows) << rows.error().toStdString();
    ASSERT_EQ(rows->rowids.size(), 1u);
    EXPECT_EQ(store->patientRowReader()(rows->rowids.front())->medicalRecordId, QStringLiteral("MEANWHILE"));
}

// The answer of a COMMIT is lost and the server cannot be asked at once: the outcome is unknown.
// Once the server answers again, the catch-up asks again and tells how the save ended, once.
TEST_F(ConnectionLossTest, UnknownOutcomeIsToldOnceTheServerAnswersAgain) {
    std::vector<bool> told;
    QObject::connect(&events, &RecordEvents::unknownSaveSettled, [&told](bool stored) { told.push_back(stored); });
    store->connection().setCommitLookupTime(300);
    const struct {
        Cut cut;
        bool stored;
    } cases[] = {{Cut::BeforeCommit, false}, {Cut::AfterCommit, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? "after COMMIT" : "before COMMIT");
        told.clear();
        const QString before = storedDiagnosis();
        CaseRecord edited = *store->findCaseForEditing(key);
        edited.texts[diagnosisText] = before + QStringLiteral("?");
        relay->cutAtNextCommit(c.cut);
        relay->refuseConnections(true);
        const StoreStatus saved = store->editCase(key, edited);
        EXPECT_FALSE(saved.ok());
        EXPECT_EQ(saved.failureKind(), StoreFailure::OutcomeUnknown);
        store->checkForOutsideChanges();
        EXPECT_TRUE(told.empty()) << "told before the server could be asked";

        relay->refuseConnections(false);
        // Until the server notices the broken connection, the transaction is still in progress.
        for (int i = 0; i < 50 && told.empty(); ++i) {
            store->checkForOutsideChanges();
            if (told.empty()) QThread::msleep(100);
        }
        EXPECT_EQ(told, std::vector<bool>{c.stored});
        EXPECT_EQ(storedDiagnosis(), c.stored ? edited.texts[diagnosisText] : before);
        store->checkForOutsideChanges();
        EXPECT_EQ(told.size(), 1u) << "told more than once";
    }
}

// The program ends while a save's outcome is unknown: after its next start it asks the server and
// tells the user, once.
TEST_F(ConnectionLossTest, UnknownOutcomeIsToldAfterTheProgramStartsAgain) {
    QTemporaryDir folder;
    const QString kept = folder.filePath(QStringLiteral("qarn_unknown_saves.txt"));
    store->connection().keepUnknownCommitsIn(kept);
    store->connection().setCommitLookupTime(300);
    CaseRecord edited = *store->findCaseForEditing(key);
    edited.texts[diagnosisText] = QStringLiteral("程序重启前保存");
    relay->cutAtNextCommit(Cut::AfterCommit);
    relay->refuseConnections(true);
    ASSERT_EQ(store->editCase(key, edited).failureKind(), StoreFailure::OutcomeUnknown);
    store.reset();
    EXPECT_TRUE(QFile::exists(kept));
    relay->refuseConnections(false);

    RecordEvents nextRun;
    std::vector<bool> told;
    QObject::connect(&nextRun, &RecordEvents::unknownSaveSettled, [&told](bool stored) { told.push_back(stored); });
    auto connection = std::make_unique<PgConnection>();
    ASSERT_TRUE(connection->open(relayedString));
    connection->keepUnknownCommitsIn(kept);
    PgRecordStore started(std::move(connection), &nextRun);
    ASSERT_TRUE(started.createMissingTables());
    for (int i = 0; i < 50 && told.empty(); ++i) {
        started.checkForOutsideChanges();
        if (told.empty()) QThread::msleep(100);
    }
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_EQ(storedDiagnosis(), QStringLiteral("程序重启前保存"));
    EXPECT_FALSE(QFile::exists(kept));
    started.checkForOutsideChanges();
    EXPECT_EQ(told.size(), 1u) << "told more than once";
}

// The server ends the connection while a new patient is half written: nothing of it is stored,
// and the answer says so.
TEST_F(ConnectionLossTest, PatientBrokenOffMidSaveIsNotStoredAtAll) {
    auto blocker = database.connect();
    ASSERT_TRUE(blocker->run("BEGIN"));
    ASSERT_TRUE(blocker->run("SELECT pg_advisory_xact_lock($1)", PgParams().add(writersLockKey)));
    // Once the save waits for the writers' lock, its server process is ended.
    std::thread ender([this] {
        auto watcher = database.connect();
        for (int i = 0; i < 200; ++i) {
            // Only this test's database: tests running beside it wait for the same lock in theirs.
            const PgResult waiting = watcher->exec(
                "SELECT pid FROM pg_locks WHERE locktype = 'advisory' AND NOT granted AND pid <> pg_backend_pid() "
                "AND database = (SELECT oid FROM pg_database WHERE datname = current_database())");
            if (waiting.ok() && waiting.rows() > 0) {
                watcher->run("SELECT pg_terminate_backend($1)", PgParams().add(waiting.number(0, 0)));
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    Patient patient = test::samplePatient();
    patient.medicalRecordId = QStringLiteral("LOST1");
    patient.name = QStringLiteral("断线病人");
    CaseRecord visit = test::sampleVisit();
    visit.medicalRecordId = patient.medicalRecordId;
    const SaveResult saved = store->addPatientWithFirstCase(patient, visit);
    ender.join();
    ASSERT_TRUE(blocker->run("COMMIT"));
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(saved.kind, StoreFailure::NotStored);
    EXPECT_FALSE(other->medicalRecordIdExists(QStringLiteral("LOST1")).valueOr(true));
    EXPECT_EQ(*other->countCasesOf(QStringLiteral("LOST1")), 0);
    // The next save reconnects by itself.
    EXPECT_TRUE(store->addPatientWithFirstCase(patient, visit).ok());
    EXPECT_TRUE(other->medicalRecordIdExists(QStringLiteral("LOST1")).valueOr(false));
}

}  // namespace
}  // namespace qarn
