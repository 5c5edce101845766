#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace qarn::bench {

// Hands batches of rows from one producing thread to one consuming thread. At most `depth`
// batches wait at a time, so the producer stays only a little ahead; emptied batches go back to
// the producer for reuse, so no row is allocated twice.
template <typename Row>
class BatchHandoff {
public:
    using Batch = std::vector<Row>;

    BatchHandoff(std::size_t depth, std::size_t batchSize) : depth_(depth) {
        for (std::size_t i = 0; i < depth + 2; ++i) {
            spare_.emplace_back();
            spare_.back().reserve(batchSize);
        }
    }

    // Producer: an empty batch to fill; an empty batch with no capacity once the consumer gave up.
    Batch emptyBatch() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !spare_.empty() || stopped_; });
        if (stopped_) return {};
        Batch batch = std::move(spare_.front());
        spare_.pop_front();
        batch.clear();
        return batch;
    }
    // Producer: false once the consumer gave up.
    bool deliver(Batch batch) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return full_.size() < depth_ || stopped_; });
        if (stopped_) return false;
        full_.push_back(std::move(batch));
        changed_.notify_all();
        return true;
    }
    void finish() {
        std::lock_guard lock(mutex_);
        finished_ = true;
        changed_.notify_all();
    }

    // Consumer: the next batch; an empty one when the producer has finished.
    Batch next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !full_.empty() || finished_; });
        if (full_.empty()) return {};
        Batch batch = std::move(full_.front());
        full_.pop_front();
        changed_.notify_all();
        return batch;
    }
    void giveBack(Batch batch) {
        std::lock_guard lock(mutex_);
        spare_.push_back(std::move(batch));
        changed_.notify_all();
    }
    // Consumer: no more batches are wanted (a write failed); the producer stops at its next step.
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    std::size_t depth_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> full_;
    std::deque<Batch> spare_;
    bool finished_ = false;
    bool stopped_ = false;
};

}  // namespace qarn::bench
