#include "datastore/IntegrityCheck.h"

#include "datastore/YieldingWorker.h"

#include <sqlite3.h>

#include <QMetaObject>
#include <string_view>
#include <thread>

namespace qarn {

namespace {

// A commit holds the file for a moment; the check waits that long for it before starting again.
constexpr int lockWaitMilliseconds = 1000;

}  // namespace

struct BackgroundIntegrityCheck::Worker : YieldingWorker {
    enum class Pass { Intact, Damaged, Failed, Again };

    QByteArray path;
    std::thread thread;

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
        if (!setWorking(db)) {
            sqlite3_close(db);
            return Pass::Failed;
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
        // Locked out by a long write: wait for a pause as after a request to let go.
        doneWorking(pass == Pass::Again);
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
