/*
 * Deflates one input on several threads while the calling thread does the reading and writing.
 * deflateChunked reads chunks into a ring of slots, submits them by index and waits for the oldest
 * one to write it out, so the output keeps the input's order whichever worker finishes first. The
 * mutex guards the chunk states, the queue and the stop flag. The chunk buffers are used without
 * it, because a slot passes from the caller to one worker and back.
 */
#include "archive/ChunkedDeflate.h"

#include <zlib.h>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace qarn::archive {

namespace {

// Deflate looks back 32 KiB at most, so a longer dictionary would gain nothing.
constexpr qint64 dictionaryBytes = 32 * 1024;

// A slot of the ring, reused for later chunks. The vectors keep their allocation, so size,
// dictionarySize and outputSize tell how much of them belongs to the current chunk.
struct Chunk {
    std::vector<char> input;
    qint64 size = 0;
    std::vector<char> dictionary;  // the previous chunk's tail, copied: that chunk's slot may be reused first
    qint64 dictionarySize = 0;
    bool last = false;
    std::vector<unsigned char> output;
    qint64 outputSize = 0;
    quint32 crc = 0;
    enum State { Free, Queued, Done, Failed } state = Free;
};

// A deflate stream kept for a worker's life and reset per chunk.
class RawDeflater {
public:
    explicit RawDeflater(int level) {
        // Negative window bits give raw deflate without zlib header or trailer, which could not
        // stand in the middle of a joined stream.
        ready_ = deflateInit2(&stream_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~RawDeflater() {
        if (ready_) deflateEnd(&stream_);
    }
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;

    bool compress(Chunk& chunk) {
        if (!ready_ || deflateReset(&stream_) != Z_OK) return false;
        if (chunk.dictionarySize > 0 &&
            deflateSetDictionary(&stream_, reinterpret_cast<const Bytef*>(chunk.dictionary.data()),
                                 static_cast<uInt>(chunk.dictionarySize)) != Z_OK)
            return false;
        // The bound does not cover the flush marker for certain; the extra bytes make a second
        // round in the loop below rare.
        const uLong bound = deflateBound(&stream_, static_cast<uLong>(chunk.size)) + 64;
        if (chunk.output.size() < bound) chunk.output.resize(bound);
        stream_.next_in = reinterpret_cast<Bytef*>(chunk.input.data());
        stream_.avail_in = static_cast<uInt>(chunk.size);
        qint64 produced = 0;
        // A sync flush ends on a byte boundary without a final block, so the next chunk's bytes
        // can follow directly.
        const int flush = chunk.last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            // zlib wants more than six free bytes when a flush is continued, or it may repeat the
            // flush marker.
            if (chunk.output.size() - static_cast<size_t>(produced) < 64) chunk.output.resize(chunk.output.size() * 2);
            stream_.next_out = chunk.output.data() + produced;
            stream_.avail_out = static_cast<uInt>(chunk.output.size() - static_cast<size_t>(produced));
            const int result = deflate(&stream_, flush);
            produced = static_cast<qint64>(chunk.output.size()) - stream_.avail_out;
            if (result == Z_STREAM_ERROR) return false;
            // A full output buffer may mean that flushed bytes are still pending, so a middle
            // chunk is finished only when space is left over.
            if (chunk.last ? result == Z_STREAM_END : (stream_.avail_in == 0 && stream_.avail_out != 0)) break;
        }
        chunk.outputSize = produced;
        chunk.crc = static_cast<quint32>(
            crc32(0, reinterpret_cast<const Bytef*>(chunk.input.data()), static_cast<uInt>(chunk.size)));
        return true;
    }

private:
    z_stream stream_{};
    bool ready_ = false;
};

// The chunks in flight and the workers that deflate them; joined when it goes out of scope.
class Pipeline {
public:
    Pipeline(int level, int threads, size_t slots) : chunks_(slots) {
        for (Chunk& chunk : chunks_) {
            chunk.input.resize(static_cast<size_t>(deflateChunkBytes));
            chunk.dictionary.resize(static_cast<size_t>(dictionaryBytes));
        }
        // Threads start in the body, when the mutex, conditions and queue, declared after
        // workers_, are already constructed.
        for (int i = 0; i < threads; ++i) workers_.emplace_back([this, level] { work(level); });
    }
    ~Pipeline() {
        {
            std::lock_guard lock(mutex_);
            // Stopping wins over queued chunks: after an early return of deflateChunked they are
            // dropped, and the join waits just for chunks already being deflated.
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // With 4 threads there are 9 slots, so chunk 9 lands in slot 0 again and may be filled only
    // after chunk 0 has been written.
    Chunk& slot(qint64 index) { return chunks_[static_cast<size_t>(index) % chunks_.size()]; }
    qint64 slotCount() const { return static_cast<qint64>(chunks_.size()); }

    void submit(qint64 index) {
        {
            std::lock_guard lock(mutex_);
            slot(index).state = Chunk::Queued;
            queue_.push_back(index);
        }
        wake_.notify_one();
    }

    // Blocks until the chunk is deflated; false when deflate failed.
    bool waitFor(qint64 index) {
        std::unique_lock lock(mutex_);
        Chunk& chunk = slot(index);
        finished_.wait(lock, [&] { return chunk.state == Chunk::Done || chunk.state == Chunk::Failed; });
        const bool done = chunk.state == Chunk::Done;
        // Free does not clear the output; it stays readable until the caller refills the slot.
        chunk.state = Chunk::Free;
        return done;
    }

private:
    void work(int level) {
        RawDeflater deflater(level);
        for (;;) {
            qint64 index = 0;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                index = queue_.front();
                queue_.pop_front();
            }
            Chunk& chunk = slot(index);
            // Runs without the lock, or the workers would deflate one after another.
            const bool compressed = deflater.compress(chunk);
            {
                std::lock_guard lock(mutex_);
                chunk.state = compressed ? Chunk::Done : Chunk::Failed;
            }
            finished_.notify_all();
        }
    }

    std::vector<Chunk> chunks_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<qint64> queue_;
    bool stopping_ = false;
};

}  // namespace

DeflateOutcome deflateChunked(const DeflateStreams& streams, int level, int threads) {
    if (threads <= 0) threads = std::clamp(QThread::idealThreadCount(), 1, 8);
    // Two chunks per worker keep every worker busy while the oldest is written.
    Pipeline pipeline(level, threads, static_cast<size_t>(2 * threads + 1));
    DeflateOutcome outcome;
    outcome.crc = static_cast<quint32>(crc32(0, nullptr, 0));
    std::vector<char> tail(static_cast<size_t>(dictionaryBytes));
    qint64 tailSize = 0;
    qint64 nextRead = 0;
    qint64 nextWrite = 0;
    bool allRead = false;
    while (!allRead || nextWrite < nextRead) {
        // Fills all free slots before waiting. With 9 slots, chunks 0 to 8 are read first, then
        // one more for each chunk written.
        while (!allRead && nextRead - nextWrite < pipeline.slotCount()) {
            Chunk& chunk = pipeline.slot(nextRead);
            const qint64 n = streams.read(chunk.input.data(), deflateChunkBytes);
            if (n < 0) {
                outcome.failure = DeflateOutcome::ReadFailed;
                return outcome;
            }
            chunk.size = n;
            // A full chunk may be followed by more; the input ends with a short chunk, empty if need be.
            chunk.last = n < deflateChunkBytes;
            std::copy_n(tail.data(), tailSize, chunk.dictionary.data());
            chunk.dictionarySize = tailSize;
            // Only the last chunk can be short, so a following chunk gets the full 32 KiB. An
            // input of exactly 1 MiB makes one full chunk and an empty last one that carries the
            // final block.
            tailSize = std::min(n, dictionaryBytes);
            std::copy_n(chunk.input.data() + n - tailSize, tailSize, tail.data());
            outcome.bytesIn += n;
            pipeline.submit(nextRead++);
            allRead = chunk.last;
            if (streams.progress && !streams.progress(outcome.bytesIn)) {
                // Returning destroys the pipeline, which joins the workers before the chunk
                // buffers go.
                outcome.failure = DeflateOutcome::Cancelled;
                return outcome;
            }
        }
        Chunk& oldest = pipeline.slot(nextWrite);
        if (!pipeline.waitFor(nextWrite)) {
            outcome.failure = DeflateOutcome::DeflateFailed;
            return outcome;
        }
        if (!streams.write(reinterpret_cast<const char*>(oldest.output.data()), oldest.outputSize)) {
            outcome.failure = DeflateOutcome::WriteFailed;
            return outcome;
        }
        // Combining needs the length of the second part, here the uncompressed size, and must
        // follow chunk order.
        outcome.crc = static_cast<quint32>(crc32_combine(outcome.crc, oldest.crc, static_cast<z_off_t>(oldest.size)));
        outcome.bytesOut += oldest.outputSize;
        ++nextWrite;
    }
    return outcome;
}

}  // namespace qarn::archive
