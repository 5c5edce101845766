/*
 * Runs SQLite's quick_check on a second thread and brings the outcome back to the owning object's
 * thread. start() gives the worker the file's path and installs a handler through which a blocked
 * write asks it to let go. The worker repeats passes until one ends for a reason other than a
 * lock, or it is stopped. Its result is posted to deliver(), which joins the thread, drops the
 * worker and emits finished().
 */
#include "datastore/IntegrityCheck.h"

#include "datastore/YieldingWorker.h"

#include <QDebug>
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

    QString path;
    std::thread thread;

    // Called after a step() that gave no row, so None means the statement ran to its end. Busy
    // says nothing about the file and leads to another pass.
    static Pass passOf(const Statement& check) {
        switch (check.failure()) {
            case StepFailure::None:
                return Pass::Intact;
            case StepFailure::Damage:
                return Pass::Damaged;
            case StepFailure::Busy:
                return Pass::Again;
            case StepFailure::TooBig:
            case StepFailure::Other:
                break;
        }
        return Pass::Failed;
    }

    Pass checkOnce() {
        Connection db;
        if (!db.open(path, OpenMode::ReadOnly)) return Pass::Failed;
        db.setBusyTimeout(lockWaitMilliseconds);
        if (!setWorking(&db)) return Pass::Failed;
        Pass pass = Pass::Failed;
        {
            Statement check(db, QStringLiteral("PRAGMA quick_check"));
            if (check.step()) {
                // quick_check answers one row "ok", or one row per damage found.
                const bool ok = check.utf8Text(0) == "ok";
                if (!ok) qWarning().noquote() << "Integrity check of" << path << "-" << check.text(0);
                // A first row "ok" counts only once the next step() ends the statement: a second
                // row gives Failed, and a lock met there gives Again.
                pass = !ok ? Pass::Damaged : check.step() ? Pass::Failed : passOf(check);
            } else {
                pass = check.done() ? Pass::Failed : passOf(check);
            }
        }
        // Locked out by a long write: wait for a pause as after a request to let go.
        doneWorking(pass == Pass::Again);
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
    // The thread uses both the worker and this object, so it must end before either goes. Qt drops
    // a result already posted along with the object.
    worker_->requestStop();
    worker_->thread.join();
    database_.setLockWaitHandler(nullptr);
}

bool BackgroundIntegrityCheck::start() {
    if (worker_ || !database_.isOpen()) return false;
    const QString file = database_.connection().fileName();
    if (file.isEmpty()) return false;  // a database in memory has no file to check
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
    // With start() called on this object's thread, the queued deliver() finds worker_ set, because
    // it waits for that thread's event loop.
    worker_ = std::move(worker);
    return true;
}

bool BackgroundIntegrityCheck::isRunning() const {
    return worker_ != nullptr;
}

void BackgroundIntegrityCheck::deliver(Result result) {
    if (!worker_) return;
    worker_->thread.join();
    // Cleared before the signal, so a slot of finished() sees no running check and may call
    // start() again.
    worker_.reset();
    database_.setLockWaitHandler(nullptr);
    if (result == Result::Damaged) database_.markDamaged();
    Q_EMIT finished(result);
}

}  // namespace qarn
