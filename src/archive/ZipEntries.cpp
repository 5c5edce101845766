/*
 * Turns minizip's directory records into sizes that hold beyond 32 bits, and reads an entry's raw
 * data while checking it against that record. currentEntry fills an EntryInfo, which
 * EntryReader::open takes for the same current entry; read is then called until it returns 0, and
 * close gives the verdict. Inflater state, running CRC and byte count carry over from one read to
 * the next. Damage is sticky: once seen, further reads of the entry return -1 and close returns
 * false.
 */
#include "archive/ZipEntries.h"

#include <algorithm>
#include <climits>

namespace qarn::archive::zipentries {

namespace {

constexpr quint64 saturated32 = 0xFFFFFFFF;
constexpr quint16 zip64ExtraId = 0x0001;
constexpr qint64 inputBytes = 256 * 1024;

quint64 littleEndian(const QByteArray& bytes, qsizetype at, int size) {
    quint64 value = 0;
    // Starts at the highest byte, which is stored last: bytes 34 12 give 0x12, then 0x1234.
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uchar>(bytes[at + i]);
    return value;
}

// Takes the sizes that the 32-bit fields only mark as "in the ZIP64 field". A fixed minizip may
// have read them already (then they are above the 32-bit range), a broken one leaves the mark.
bool applyZip64Extra(const QByteArray& extra, EntryInfo* info) {
    qsizetype at = 0;
    // The extra field is a chain of blocks, each with a 2-byte id, a 2-byte size and then its
    // data. Fewer than 4 bytes left over can't hold a block header and are ignored.
    while (at + 4 <= extra.size()) {
        const auto id = static_cast<quint16>(littleEndian(extra, at, 2));
        const auto size = static_cast<qsizetype>(littleEndian(extra, at + 2, 2));
        at += 4;
        if (at + size > extra.size()) return false;
        if (id == zip64ExtraId) {
            qsizetype field = at;
            const auto take = [&](quint64* value) {
                if (field + 8 > at + size) return false;
                // The position moves on by 8 even when the value was already read, since the next
                // size is stored behind this one. For a 5 GiB entry marked 0xFFFFFFFF, the 8 bytes
                // here give 5368709120.
                if (*value == saturated32) *value = littleEndian(extra, field, 8);
                field += 8;
                return true;
            };
            // The order is fixed by the format: uncompressed size, compressed size, header offset,
            // with a value present only if its 32-bit field is saturated. Testing with >= also
            // catches sizes that minizip has already widened.
            if (info->uncompressedSize >= saturated32 && !take(&info->uncompressedSize)) return false;
            if (info->compressedSize >= saturated32) {
                if (!take(&info->compressedSize)) return false;
                info->outOfReach = true;
            }
            // What remains is the local header's offset: past 4 GiB.
            if (field + 8 <= at + size) info->outOfReach = true;
        }
        at += size;
    }
    return true;
}

}  // namespace

bool currentEntry(unzFile unz, EntryInfo* info) {
    unz_file_info64 record{};
    // This first call fetches just the lengths, so that the buffers for the second can be sized to
    // the record.
    if (unzGetCurrentFileInfo64(unz, &record, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    QByteArray name(static_cast<qsizetype>(record.size_filename), '\0');
    QByteArray extra(static_cast<qsizetype>(record.size_file_extra), '\0');
    if (unzGetCurrentFileInfo64(unz, &record, name.data(), static_cast<uLong>(name.size()), extra.data(),
                                static_cast<uLong>(extra.size()), nullptr, 0) != UNZ_OK)
        return false;
    *info = EntryInfo{};
    info->name = name;
    info->uncompressedSize = record.uncompressed_size;
    info->compressedSize = record.compressed_size;
    info->crc = static_cast<quint32>(record.crc);
    info->method = static_cast<int>(record.compression_method);
    info->flag = record.flag;
    info->externalAttributes = record.external_fa;
    return applyZip64Extra(extra, info);
}

EntryReader::EntryReader() : input_(static_cast<size_t>(inputBytes)) {}

EntryReader::~EntryReader() {
    if (inflaterReady_) inflateEnd(&inflater_);
    if (unz_ != nullptr) unzCloseCurrentFile(unz_);
}

bool EntryReader::open(unzFile unz, const EntryInfo& info) {
    // Only stored (0) and deflated data can be decoded here, so another method is refused before
    // the entry is opened.
    if (info.method != 0 && info.method != Z_DEFLATED) return false;
    int method = 0;
    int level = 0;
    // Raw: minizip hands over the stored bytes and leaves sizes and CRC to us.
    if (unzOpenCurrentFile2(unz, &method, &level, 1) != UNZ_OK) return false;
    // Set before the inflater is prepared, so that the destructor closes the entry if that step
    // fails.
    unz_ = unz;
    info_ = info;
    streamEnded_ = false;
    damaged_ = false;
    produced_ = 0;
    crc_ = static_cast<quint32>(crc32(0, nullptr, 0));
    if (info.method == Z_DEFLATED) {
        // Negative window bits select raw deflate, as ZIP entries carry no zlib header or trailer.
        // An inflater left from an earlier entry is reset rather than allocated again.
        const int ready = inflaterReady_ ? inflateReset(&inflater_) : inflateInit2(&inflater_, -MAX_WBITS);
        if (ready != Z_OK) return false;
        inflaterReady_ = true;
        // Drops input left from an earlier entry and makes the first read refill.
        inflater_.avail_in = 0;
    }
    return true;
}

bool EntryReader::refill() {
    const int n = unzReadCurrentFile(unz_, input_.data(), static_cast<unsigned>(input_.size()));
    if (n < 0) return false;
    inflater_.next_in = reinterpret_cast<Bytef*>(input_.data());
    // At the end of the entry n is 0 and this still succeeds; inflate then decides whether the
    // stream was complete.
    inflater_.avail_in = static_cast<uInt>(n);
    return true;
}

qint64 EntryReader::read(char* data, qint64 capacity) {
    if (damaged_) return -1;
    // minizip returns its count as an int, so a larger request is cut down; the caller just gets
    // fewer bytes.
    capacity = std::min<qint64>(capacity, INT_MAX);
    qint64 n = 0;
    if (info_.method == 0) {
        n = unzReadCurrentFile(unz_, data, static_cast<unsigned>(capacity));
        if (n < 0) damaged_ = true;
    } else {
        if (streamEnded_) return 0;
        inflater_.next_out = reinterpret_cast<Bytef*>(data);
        inflater_.avail_out = static_cast<uInt>(capacity);
        while (inflater_.avail_out > 0) {
            // At the end of the compressed data no input is left; inflate may still owe output.
            if (inflater_.avail_in == 0 && !refill()) {
                damaged_ = true;
                break;
            }
            const int rc = inflate(&inflater_, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                streamEnded_ = true;
                break;
            }
            // Z_BUF_ERROR: no progress possible, the compressed data ended before the stream did.
            if (rc != Z_OK) {
                damaged_ = true;
                break;
            }
        }
        // avail_out is the unused room: with capacity 1000 and 300 left, 700 bytes were produced.
        n = capacity - inflater_.avail_out;
    }
    if (n > 0) {
        crc_ = static_cast<quint32>(crc32(crc_, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(n)));
        produced_ += static_cast<quint64>(n);
    }
    // More than the directory claims is damage, whatever the data says.
    if (produced_ > info_.uncompressedSize) damaged_ = true;
    return damaged_ ? -1 : n;
}

bool EntryReader::close() {
    bool whole = !damaged_ && produced_ == info_.uncompressedSize && crc_ == info_.crc;
    if (info_.method == Z_DEFLATED) {
        char rest = 0;
        // The last output byte can arrive before inflate reports the stream's end, so streamEnded_
        // may be false until a further read returns 0. Unused input, or one more raw byte in the
        // entry, means data follows the deflate stream, and the entry is rejected.
        whole = whole && streamEnded_ && inflater_.avail_in == 0 && unzReadCurrentFile(unz_, &rest, 1) == 0;
    }
    const int closed = unzCloseCurrentFile(unz_);
    // Cleared so that the destructor doesn't close the entry a second time.
    unz_ = nullptr;
    return whole && closed == UNZ_OK;
}

}  // namespace qarn::archive::zipentries
