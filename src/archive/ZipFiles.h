#pragma once

#include "archive/FileSystem.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <QString>
#include <memory>

// minizip over our own file access: paths as the file system's bytes, every error reported, the
// file synced before it is closed, and a write budget for tests.
namespace qarn::archive::zipfiles {

// What minizip's callbacks read and write through.
struct Channel {
    fs::UniqueFd fd;
    bool writable = false;
    qint64 writeBudget = -1;  // bytes still allowed before writes fail; -1: no limit
    bool failed = false;
    QString error;  // the first failure, for the result's detail
};

struct ZipCloser {
    void operator()(void* zip) const { zipClose(zip, nullptr); }
};
struct UnzCloser {
    void operator()(void* unz) const { unzClose(unz); }
};
// Closed without a comment when dropped; the success path closes explicitly to see the result.
using ZipHandle = std::unique_ptr<void, ZipCloser>;
using UnzHandle = std::unique_ptr<void, UnzCloser>;

// Creates a new archive file at path (nothing may exist there), or, when the channel holds a
// descriptor already, writes the archive through it. The channel must outlive the handle.
ZipHandle createZip(const QString& path, Channel& channel);
// Opens an archive for reading; empty when the file is missing or holds no ZIP directory.
UnzHandle openUnzip(const QString& path, Channel& channel);

}  // namespace qarn::archive::zipfiles
