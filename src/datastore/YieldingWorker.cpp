#include "datastore/YieldingWorker.h"

#include "datastore/Connection.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace qarn {

namespace {

// After a write made the job let go, it starts again once writes have paused this long.
constexpr auto quietTime = std::chrono::seconds(2);

}  // namespace

void YieldingWorker::letGo() {
    std::lock_guard lock(mutex_);
    lastLetGo_ = Clock::now();
    if (working_) working_->interrupt();
}

void YieldingWorker::requestStop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        if (working_) working_->interrupt();
    }
    wake_.notify_all();
}

bool YieldingWorker::waitUntilWritesPause() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        const Clock::time_point pausedEnough = lastLetGo_ + quietTime;
        if (Clock::now() >= pausedEnough) return true;
        wake_.wait_until(lock, pausedEnough);
    }
    return false;
}

bool YieldingWorker::setWorking(Connection* connection) {
    std::lock_guard lock(mutex_);
    if (stop_) return false;
    working_ = connection;
    return true;
}

void YieldingWorker::doneWorking(bool lockedOut) {
    std::lock_guard lock(mutex_);
    working_ = nullptr;
    if (lockedOut && lastLetGo_ < Clock::now()) lastLetGo_ = Clock::now();
}

bool YieldingWorker::askedToLetGoSince(Clock::time_point moment) {
    std::lock_guard lock(mutex_);
    return lastLetGo_ >= moment;
}

void YieldingWorker::lowerThisThreadsPriority() {
#if defined(Q_OS_LINUX)
    // On Linux the nice value belongs to the thread, so only the job runs behind the windows.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
#elif defined(Q_OS_WIN)
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_LOWEST);
#endif
}

}  // namespace qarn
