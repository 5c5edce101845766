/*
 * Gives minizip a table of callbacks that do their file work on a Channel's descriptor.
 * functionsFor passes the channel as the opaque pointer, openChannel returns the same pointer as
 * the stream, and the later callbacks get it back from there. A failure in any of them is kept in
 * the channel, so the caller can read the cause after minizip has reported a bare error code.
 */
#include "archive/ZipFiles.h"

#include <algorithm>
#include <cstdio>

namespace qarn::archive::zipfiles {

namespace {

Channel* channelOf(voidpf opaque) {
    return static_cast<Channel*>(opaque);
}

void noteFailure(Channel* channel, const QString& what) {
    // Later failures often follow from the first, so the first message is kept.
    if (!channel->failed) channel->error = what;
    channel->failed = true;
}

voidpf ZCALLBACK openChannel(voidpf opaque, const void* filename, int mode) {
    Channel* channel = channelOf(opaque);
    const QString path = QFile::decodeName(static_cast<const char*>(filename));
    // The create flag tells writing from reading; closeChannel uses the result to decide whether a
    // sync is needed.
    channel->writable = (mode & ZLIB_FILEFUNC_MODE_CREATE) != 0;
    // A file made by the caller (for a lock held on it) is written through the descriptor given.
    if (!channel->fd.valid()) channel->fd = channel->writable ? fs::createExclusive(path) : fs::openForReading(path);
    if (!channel->fd.valid()) {
        noteFailure(channel, fs::lastError());
        return nullptr;
    }
    return channel;
}

uLong ZCALLBACK readChannel(voidpf, voidpf stream, void* buf, uLong size) {
    Channel* channel = channelOf(stream);
    char* out = static_cast<char*>(buf);
    uLong done = 0;
    // A single read may return less than asked, while minizip takes a short count for an error or
    // the end. The loop therefore fills the buffer unless one of those really occurs.
    while (done < size) {
        const qint64 n = fs::readSome(channel->fd.get(), out + done, static_cast<qint64>(size - done));
        if (n < 0) {
            noteFailure(channel, fs::lastError());
            break;
        }
        if (n == 0) break;
        done += static_cast<uLong>(n);
    }
    return done;
}

uLong ZCALLBACK writeChannel(voidpf, voidpf stream, const void* buf, uLong size) {
    Channel* channel = channelOf(stream);
    qint64 allowed = static_cast<qint64>(size);
    // With a budget of 100, a first write of 60 leaves 40; a second write of 60 puts 40 bytes in
    // the file, returns 40 and marks the channel failed.
    if (channel->writeBudget >= 0) allowed = std::min(allowed, channel->writeBudget);
    if (!fs::writeAll(channel->fd.get(), static_cast<const char*>(buf), allowed)) {
        noteFailure(channel, fs::lastError());
        return 0;
    }
    if (channel->writeBudget >= 0) channel->writeBudget -= allowed;
    if (allowed < static_cast<qint64>(size)) {
        noteFailure(channel, QStringLiteral("injected write failure"));
        return static_cast<uLong>(allowed);
    }
    return size;
}

ZPOS64_T ZCALLBACK tellChannel(voidpf, voidpf stream) {
    Channel* channel = channelOf(stream);
    const qint64 at = fs::seek(channel->fd.get(), 0, SEEK_CUR);
    if (at < 0) {
        noteFailure(channel, fs::lastError());
        return static_cast<ZPOS64_T>(-1);
    }
    return static_cast<ZPOS64_T>(at);
}

long ZCALLBACK seekChannel(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    Channel* channel = channelOf(stream);
    int whence = SEEK_SET;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_CUR:
            whence = SEEK_CUR;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            whence = SEEK_END;
            break;
        default:
            break;
    }
    // minizip steps back with SEEK_CUR by passing a negative offset in this unsigned type (it does so
    // in every directory record with an extra field, ZIP64 ones among them), as fseeko would take it.
    if (fs::seek(channel->fd.get(), static_cast<qint64>(offset), whence) < 0) {
        noteFailure(channel, fs::lastError());
        return -1;
    }
    return 0;
}

// minizip closes through here both on success and when a handle is dropped; a written archive is
// synced first so that a rename afterwards never exposes unwritten data.
int ZCALLBACK closeChannel(voidpf, voidpf stream) {
    Channel* channel = channelOf(stream);
    // Must come before the close, which gives up the descriptor. After a failure the sync is
    // skipped, as the archive is reported bad anyway.
    if (channel->writable && !channel->failed && !fs::syncFile(channel->fd.get()))
        noteFailure(channel, fs::lastError());
    // Closed even after a failure, so the descriptor isn't leaked.
    if (!channel->fd.close()) noteFailure(channel, fs::lastError());
    return channel->failed ? -1 : 0;
}

int ZCALLBACK errorOfChannel(voidpf, voidpf stream) {
    // The flag is never cleared here, so a channel that failed once keeps reporting an error; use
    // a new Channel for another archive.
    return channelOf(stream)->failed ? 1 : 0;
}

zlib_filefunc64_def functionsFor(Channel& channel) {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openChannel;
    functions.zread_file = readChannel;
    functions.zwrite_file = writeChannel;
    functions.ztell64_file = tellChannel;
    functions.zseek64_file = seekChannel;
    functions.zclose_file = closeChannel;
    functions.zerror_file = errorOfChannel;
    // minizip keeps this address for as long as the archive is open, so the channel must not be
    // moved either.
    functions.opaque = &channel;
    return functions;
}

}  // namespace

ZipHandle createZip(const QString& path, Channel& channel) {
    zlib_filefunc64_def functions = functionsFor(channel);
    const QByteArray native = fs::nativePath(path);
    // On failure the handle is empty, and channel.error has the system's reason if a file call
    // failed.
    return ZipHandle(zipOpen2_64(native.constData(), APPEND_STATUS_CREATE, nullptr, &functions));
}

UnzHandle openUnzip(const QString& path, Channel& channel) {
    zlib_filefunc64_def functions = functionsFor(channel);
    const QByteArray native = fs::nativePath(path);
    // Also empty when the file could be read but isn't a ZIP archive; channel.error may then be
    // empty too, since no file call failed.
    return UnzHandle(unzOpen2_64(native.constData(), &functions));
}

}  // namespace qarn::archive::zipfiles
