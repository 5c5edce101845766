#include "datastore/IntegrityCheck.h"

#include <sqlite3.h>

#include <QMetaObject>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace qarn {

namespace {

using Clock = std::chrono::steady_clock;

// After a write made the check let go, it starts again once writes have paused this long.
constexpr auto quietTime = std::chrono::seconds(2);
// A commit holds the file for a moment; the check waits that long for it before starting again.
constexpr int lockWaitMilliseconds = 1000;

void lowerThisThreadsPriority() {
#if defined(Q_OS_LINUX)
    // On Linux the nice value belongs to the thread, so only the check runs behind the windows.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
#elif defined(Q_OS_WIN)
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_LOWEST);
#endif
}

}  // namespace

struct BackgroundIntegrityCheck::Worker {
    enum class Pass { Intact, Damaged, Failed, Again };

    QByteArray path;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    // Guarded by mutex.
    bool stop = false;
    sqlite3* reading = nullptr;
    Clock::time_point lastLetGo;

    // Called by the program's connection when a write finds the file locked.
    void letGo() {
        std::lock_guard lock(mutex);
        lastLetGo = Clock::now();
        if (reading) sqlite3_interrupt(reading);
    }

    void requestStop() {
        {
            std::lock_guard lock(mutex);
            stop = true;
            if (reading) sqlite3_interrupt(reading);
        }
        wake.notify_all();
    }

    // False when stopped while waiting.
    bool waitUntilWritesPause() {
        std::unique_lock lock(mutex);
        while (!stop) {
            const Clock::time_point pausedEnough = lastLetGo + quietTime;
            if (Clock::now() >= pausedEnough) return true;
            wake.wait_until(lock, pausedEnough);
        }
        return false;
    }

    static Pass passOf(int result) {
        switch (result & 0xFF) {
            case SQLITE_CORRUPT:
            case SQLITE_NOTADB:
                return Pass::Damaged;
            case SQLITE_INTERRUPT:
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                return Pass::Again;
            default:
                return Pass::Failed;
        }
    }

    Pass checkOnce() {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return Pass::Failed;
        }
        sqlite3_busy_timeout(db, lockWaitMilliseconds);
        {
            std::lock_guard lock(mutex);
            if (stop) {
                sqlite3_close(db);
                return Pass::Failed;
            }
            reading = db;
        }
        Pass pass = Pass::Failed;
        sqlite3_stmt* check = nullptr;
        int result = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
        if (result == SQLITE_OK) result = sqlite3_step(check);
        if (result == SQLITE_ROW) {
            // quick_check answers one row "ok", or one row per damage found.
            const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            const bool ok = first && std::string_view(first) == "ok";
            result = sqlite3_step(check);
            pass = !ok ? Pass::Damaged : result == SQLITE_DONE ? Pass::Intact : passOf(result);
        } else {
            pass = passOf(result);
        }
        sqlite3_finalize(check);
        {
            std::lock_guard lock(mutex);
            reading = nullptr;
            // Locked out by a long write: wait for a pause as after a request to let go.
            if (pass == Pass::Again && lastLetGo < Clock::now()) lastLetGo = Clock::now();
        }
        sqlite3_close(db);
        return pass;
    }

    Result run() {
        lowerThisThreadsPriority();
        while (waitUntilWritesPause()) {
            switch (checkOnce()) {
                case Pass::Intact:
                    return Result::Intact;
                case Pass::Damaged:
                    return Result::Damaged;
                case Pass::Failed:
                    return Result::NotChecked;
                case Pass::Again:
                    break;
            }
        }
        return Result::NotChecked;
    }
};

BackgroundIntegrityCheck::BackgroundIntegrityCheck(Database& database, QObject* parent)
    : QObject(parent), database_(database) {}

BackgroundIntegrityCheck::~BackgroundIntegrityCheck() {
    if (!worker_) return;
    worker_->requestStop();
    worker_->thread.join();
    database_.setLockWaitHandler(nullptr);
}

bool BackgroundIntegrityCheck::start() {
    if (worker_ || !database_.isOpen()) return false;
    const char* file = sqlite3_db_filename(database_.handle(), "main");
    if (!file || !*file) return false;  // a database in memory has no file to check
    auto worker = std::make_shared<Worker>();
    worker->path = file;
    Worker* w = worker.get();
    database_.setLockWaitHandler([w] { w->letGo(); });
    worker->thread = std::thread([this, w] {
        const Result result = w->run();
        // Posting is the thread's last step; deliver() joins it.
        QMetaObject::invokeMethod(
            this, [this, result] { deliver(result); }, Qt::QueuedConnection);
    });
    worker_ = std::move(worker);
    return true;
}

bool BackgroundIntegrityCheck::isRunning() const {
    return worker_ != nullptr;
}

void BackgroundIntegrityCheck::deliver(Result result) {
    if (!worker_) return;
    worker_->thread.join();
    worker_.reset();
    database_.setLockWaitHandler(nullptr);
    if (result == Result::Damaged) database_.markDamaged();
    Q_EMIT finished(result);
}

}  // namespace qarn
