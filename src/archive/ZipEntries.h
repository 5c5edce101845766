#pragma once

#include <minizip/unzip.h>
#include <zlib.h>
#include <QByteArray>
#include <QtGlobal>
#include <vector>

// Reading entries through minizip 1.1, which misreads ZIP64 sizes on 64-bit systems (it compares
// the 32-bit field with a 64-bit -1, so an entry over 4 GiB reads as 4 GiB - 1 and fails its CRC).
// The true sizes are taken from the extra field here, and the data is read raw and inflated here,
// with the CRC and the size compared against the directory's.
namespace qarn::archive::zipentries {

struct EntryInfo {
    QByteArray name;
    quint64 uncompressedSize = 0;
    quint64 compressedSize = 0;
    quint32 crc = 0;
    int method = 0;
    uLong flag = 0;
    uLong externalAttributes = 0;
    // The compressed data or the local header lies past 4 GiB, where minizip 1.1 cannot follow.
    bool outOfReach = false;
};

// The current entry's directory record, the name asked for with its length first; false on a
// damaged record.
bool currentEntry(unzFile unz, EntryInfo* info);

// One entry's bytes, inflated; made for each entry in turn.
class EntryReader {
public:
    EntryReader();
    ~EntryReader();
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    // Opens the current entry of unz.
    bool open(unzFile unz, const EntryInfo& info);
    // Up to capacity bytes; 0 at the end of the entry; -1 when the data is damaged.
    qint64 read(char* data, qint64 capacity);
    // After read returned 0: the deflate stream ended where the entry ends, and the bytes produced
    // match the directory's size and CRC. Closes the entry either way.
    bool close();

private:
    bool refill();

    unzFile unz_ = nullptr;
    EntryInfo info_;
    z_stream inflater_{};
    bool inflaterReady_ = false;
    bool streamEnded_ = false;
    bool damaged_ = false;
    quint64 produced_ = 0;
    quint32 crc_ = 0;
    std::vector<char> input_;
};

}  // namespace qarn::archive::zipentries
