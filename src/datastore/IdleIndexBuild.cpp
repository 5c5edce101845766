#include "datastore/IdleIndexBuild.h"

#include "datastore/KnownSchema.h"
#include "datastore/YieldingWorker.h"

#include <sqlite3.h>

#include <QDebug>
#include <QMetaObject>
#include <thread>

namespace qarn {

namespace {

// A commit of the program holds the file for a moment; the build waits that long for it.
constexpr int lockWaits = 100;
constexpr int lockWaitMilliseconds = 10;

}  // namespace

struct IdleIndexBuild::Worker : YieldingWorker {
    enum class Pass { Built, Failed, Again };

    QByteArray path;
    QList<QByteArray> statements;
    std::thread thread;
    Clock::time_point passStart;

    // While the build waits for a lock, a program that waits for the build's lock wins.
    static int waitForLock(void* worker, int attempts) {
        auto* self = static_cast<Worker*>(worker);
        if (attempts >= lockWaits || self->askedToLetGoSince(self->passStart)) return 0;
        sqlite3_sleep(lockWaitMilliseconds);
        return 1;
    }

    Pass buildOnce() {
        passStart = Clock::now();
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
            !refuseSchemaCode(db) ||
            // The index stays in memory until its commit, so the program may read the file meanwhile.
            sqlite3_exec(db, "PRAGMA cache_spill=OFF; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) !=
                SQLITE_OK) {
            qWarning().noquote() << "index build: cannot open" << path << sqlite3_errmsg(db);
            sqlite3_close(db);
            return Pass::Failed;
        }
        sqlite3_busy_handler(db, &Worker::waitForLock, this);
        if (!setWorking(db)) {
            sqlite3_close(db);
            return Pass::Failed;
        }
        Pass pass = Pass::Built;
        for (const QByteArray& statement : statements) {
            const int result = sqlite3_exec(db, statement.constData(), nullptr, nullptr, nullptr);
            if (result == SQLITE_OK) continue;
            const int primary = result & 0xFF;
            if (primary == SQLITE_INTERRUPT || primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
                pass = Pass::Again;
            } else {
                qWarning().noquote() << "index build failed:" << statement << sqlite3_errmsg(db);
                pass = Pass::Failed;
            }
            break;
        }
        doneWorking(pass == Pass::Again);
        sqlite3_close(db);
        return pass;
    }

    bool run() {
        lowerThisThreadsPriority();
        while (waitUntilWritesPause()) {
            switch (buildOnce()) {
                case Pass::Built:
                    return true;
                case Pass::Failed:
                    return false;
                case Pass::Again:
                    break;
            }
        }
        return false;
    }
};

IdleIndexBuild::IdleIndexBuild(Database& database, QObject* parent) : QObject(parent), database_(database) {}

IdleIndexBuild::~IdleIndexBuild() {
    if (!worker_) return;
    worker_->requestStop();
    worker_->thread.join();
    database_.setLockWaitHandler(nullptr);
}

bool IdleIndexBuild::start(const QStringList& statements) {
    if (worker_ || !database_.isOpen()) return false;
    const char* file = sqlite3_db_filename(database_.handle(), "main");
    if (!file || !*file) return false;  // a database in memory has no file to share
    auto worker = std::make_shared<Worker>();
    worker->path = file;
    for (const QString& statement : statements)
        if (!statement.isEmpty()) worker->statements.append(statement.toUtf8());
    Worker* w = worker.get();
    database_.setLockWaitHandler([w] { w->letGo(); });
    worker->thread = std::thread([this, w] {
        const bool built = w->run();
        // Posting is the thread's last step; deliver() joins it.
        QMetaObject::invokeMethod(
            this, [this, built] { deliver(built); }, Qt::QueuedConnection);
    });
    worker_ = std::move(worker);
    return true;
}

bool IdleIndexBuild::isRunning() const {
    return worker_ != nullptr;
}

void IdleIndexBuild::deliver(bool built) {
    if (!worker_) return;
    worker_->thread.join();
    worker_.reset();
    database_.setLockWaitHandler(nullptr);
    Q_EMIT finished(built);
}

}  // namespace qarn
