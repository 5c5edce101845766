#include "datastore/IdleIndexBuild.h"

#include "datastore/Connection.h"
#include "datastore/KnownSchema.h"
#include "datastore/YieldingWorker.h"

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

    QString path;
    QStringList statements;
    std::thread thread;
    Clock::time_point passStart;

    // While the build waits for a lock, a program that waits for the build's lock wins.
    bool waitForLock(int attempts) {
        if (attempts >= lockWaits || askedToLetGoSince(passStart)) return false;
        Connection::sleep(lockWaitMilliseconds);
        return true;
    }

    Pass buildOnce() {
        passStart = Clock::now();
        Connection db;
        if (!db.open(path, OpenMode::ReadWrite) || !refuseSchemaCode(db) ||
            // The index stays in memory until its commit, so the program may read the file meanwhile.
            !db.exec(QStringLiteral("PRAGMA cache_spill=OFF; PRAGMA synchronous=FULL"))) {
            qWarning().noquote() << "index build: cannot open" << path << "-" << db.errorText();
            return Pass::Failed;
        }
        db.setBusyHandler([this](int attempts) { return waitForLock(attempts); });
        if (!setWorking(&db)) return Pass::Failed;
        Pass pass = Pass::Built;
        for (const QString& statement : statements) {
            if (db.exec(statement)) continue;
            if (db.execFailure() == StepFailure::Busy) {
                pass = Pass::Again;
            } else {
                qWarning().noquote() << "index build failed:" << statement << "-" << db.errorText();
                pass = Pass::Failed;
            }
            break;
        }
        doneWorking(pass == Pass::Again);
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
    const QString file = database_.connection().fileName();
    if (file.isEmpty()) return false;  // a database in memory has no file to share
    auto worker = std::make_shared<Worker>();
    worker->path = file;
    for (const QString& statement : statements)
        if (!statement.isEmpty()) worker->statements.append(statement);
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
