#pragma once

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace qarn::archive::test {

// A data folder's database with the program's two main tables and a few rows; the tag goes into
// every row so that two databases are told apart.
void makeCaseDatabase(const QString& path, int patients, const QString& tag);

// Every row of patient_info and cases as text, after an integrity check; empty when the file does
// not open or fails the check.
QStringList readCaseRows(const QString& path);

// Relative path -> SHA-256 of every file under folder ("/" appended for folders).
QMap<QString, QByteArray> folderHashes(const QString& folder);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& data);

// Names in folder (hidden included), sorted.
QStringList folderEntries(const QString& folder);

// Entry names of an archive in directory order; empty when it does not open.
QStringList entryNames(const QString& archive);

// Whether every entry of the archive reads back with its CRC right (minizip).
bool archiveIsSound(const QString& archive);

// Whether Info-ZIP's unzip finds the archive sound (every CRC), as another tool would read it.
bool unzipTestPasses(const QString& archive);

// Writes archives entry by entry with minizip, for fixtures good and hostile.
class ZipBuilder {
public:
    explicit ZipBuilder(const QString& path);
    ~ZipBuilder();
    ZipBuilder(const ZipBuilder&) = delete;
    ZipBuilder& operator=(const ZipBuilder&) = delete;

    struct Options {
        int method = Z_DEFLATED;
        uLong versionMadeBy = 0;
        uLong externalAttributes = 0;
        uLong flagBase = 0;
    };
    void add(const QByteArray& name, const QByteArray& data, const Options& options);
    void add(const QByteArray& name, const QByteArray& data) { add(name, data, Options{}); }
    // A deflated entry of size zero bytes, streamed, so that large ones cost no memory.
    void addZeros(const QByteArray& name, qint64 size);
    void close();

private:
    zipFile zip_ = nullptr;
};

// A run directory's data folder with a database of a few rows, and an empty backup folder.
class DataFolderTest : public ::testing::Test {
public:
    void SetUp() override;

    QString path(const QString& relative) const { return root.filePath(relative); }
    QString dataDir() const { return path(QStringLiteral("run/sqlite")); }
    QString database() const { return dataDir() + QStringLiteral("/qarn_Case_data.db"); }
    QString backupDir() const { return path(QStringLiteral("backups")); }
    QString archivePath() const { return backupDir() + QStringLiteral("/qarn病例管理数据2024年3月5日14时30分.zip"); }

    QTemporaryDir root;
};

}  // namespace qarn::archive::test
