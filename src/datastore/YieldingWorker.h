#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qarn {

class Connection;

// What a background job on a connection of its own shares with the program's connection: when a
// read or write of the program finds the file locked by the job, the job lets go at once (its
// statement is interrupted) and starts again once the program's writes have paused.
class YieldingWorker {
public:
    using Clock = std::chrono::steady_clock;

    // Called from the program's connection (Database::setLockWaitHandler).
    void letGo();
    void requestStop();
    // Waits until no let-go was asked for during the quiet time; false when stopped meanwhile.
    bool waitUntilWritesPause();
    // The connection the job works on now, to be interrupted; false when stopped already.
    bool setWorking(Connection* connection);
    // The job's connection is done; after a pass that was locked out, it waits as after a let-go.
    void doneWorking(bool lockedOut);
    // Whether a let-go was asked for since the given moment.
    bool askedToLetGoSince(Clock::time_point moment);

    // Puts the calling thread behind the windows.
    static void lowerThisThreadsPriority();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    Connection* working_ = nullptr;
    Clock::time_point lastLetGo_;
};

}  // namespace qarn
