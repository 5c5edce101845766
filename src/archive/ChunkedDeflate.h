#pragma once

#include <QtGlobal>
#include <functional>

namespace qarn::archive {

// Raw deflate of one stream on several threads, as pigz does: the input is cut into 1 MiB chunks,
// each deflated on its own with the previous chunk's last 32 KiB as dictionary and ended with a
// sync flush (the last with the final block), so that the pieces joined in order are one standard
// deflate stream; the CRC-32 is combined from the chunks' own.
struct DeflateOutcome {
    enum Failure { None, ReadFailed, WriteFailed, DeflateFailed, Cancelled };
    Failure failure = None;
    quint32 crc = 0;
    qint64 bytesIn = 0;
    qint64 bytesOut = 0;
};

struct DeflateStreams {
    // Fills up to size bytes; fewer only at the end of the input; -1 on error.
    std::function<qint64(char* data, qint64 size)> read;
    // Takes compressed bytes in stream order; false on error.
    std::function<bool(const char* data, qint64 size)> write;
    // Bytes read so far; false cancels.
    std::function<bool(qint64 bytesIn)> progress;
};

inline constexpr qint64 deflateChunkBytes = qint64(1) << 20;

// threads <= 0 picks one per core, at most 8. The output does not depend on the thread count.
DeflateOutcome deflateChunked(const DeflateStreams& streams, int level, int threads);

}  // namespace qarn::archive
