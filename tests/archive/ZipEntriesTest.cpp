#include "archive/ZipEntries.h"
#include "archive/ZipFiles.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <QFile>
#include <QTemporaryDir>

namespace qarn::archive::zipentries {
namespace {

// minizip 1.1 reads a ZIP64 size as 4 GiB - 1; the entry's true size must come through, and data
// that falls short of it must not pass.
TEST(ArchiveZipEntries, TakesZip64SizesFromTheExtraFieldAndHoldsTheDataToThem) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("big.zip")));
    constexpr quint64 claimed = 5000000000;
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip4_64(zip, "qarn_Case_data.db", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, 1),
              ZIP_OK);
    const unsigned char emptyFinalBlock[] = {0x03, 0x00};
    ASSERT_EQ(zipWriteInFileInZip(zip, emptyFinalBlock, sizeof emptyFinalBlock), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZipRaw64(zip, claimed, 0), ZIP_OK);
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);

    // Through the program's own file access, which must step back as minizip asks.
    zipfiles::Channel channel;
    zipfiles::UnzHandle handle = zipfiles::openUnzip(QFile::decodeName(path), channel);
    unzFile unz = handle.get();
    ASSERT_NE(unz, nullptr);
    ASSERT_EQ(unzGoToFirstFile(unz), UNZ_OK);
    EntryInfo entry;
    ASSERT_TRUE(currentEntry(unz, &entry));
    EXPECT_EQ(entry.name, QByteArray("qarn_Case_data.db"));
    EXPECT_EQ(entry.uncompressedSize, claimed);
    EXPECT_EQ(entry.compressedSize, 2u);
    EXPECT_FALSE(entry.outOfReach);

    EntryReader reader;
    ASSERT_TRUE(reader.open(unz, entry));
    char buffer[64];
    EXPECT_EQ(reader.read(buffer, sizeof buffer), 0);
    EXPECT_FALSE(reader.close());
}

}  // namespace
}  // namespace qarn::archive::zipentries
