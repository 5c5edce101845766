/*
 * Builds the databases, folders and zip files that the archive tests work on, and reads them back
 * as row texts, names and hashes that compare directly. Archives are read through minizip and the
 * unzip program, so the verdict does not rest on the code under test. Readers report failure as an
 * empty or false result, whereas builders raise gtest assertions. A fatal assertion leaves only
 * the helper it stands in, so the caller carries on after it.
 */
#include "archive/ArchiveFixtures.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <vector>

namespace qarn::archive::test {

namespace {

void execute(sqlite3* db, const QString& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    // SQLite sets the message only on an error, and a null pointer must not be streamed.
    ASSERT_EQ(rc, SQLITE_OK) << (message ? message : "");
}

}  // namespace

void makeCaseDatabase(const QString& path, int patients, const QString& tag) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    // IF NOT EXISTS lets a second call add rows to an existing file. The BEGIN at the end puts all
    // inserts into one transaction, which saves a commit for each row.
    execute(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS patient_info (name TEXT, phone TEXT, medical_record_id TEXT);"
                           "CREATE TABLE IF NOT EXISTS cases (medical_record_id TEXT, chief_complaint TEXT, "
                           "visit_date TEXT);"
                           "CREATE INDEX IF NOT EXISTS uk_case_id2 ON cases (medical_record_id);"
                           "BEGIN"));
    for (int i = 0; i < patients; ++i) {
        // With tag "old" and i = 7 the id is "old-7" and the phone "13912340007". Each patient
        // adds one row to both tables, so 20 patients read back as 40 rows.
        const QString id = QStringLiteral("%1-%2").arg(tag).arg(i);
        execute(db, QStringLiteral("INSERT INTO patient_info VALUES ('患者%1', '1391234%2', '%1');"
                                   "INSERT INTO cases VALUES ('%1', '头痛三天，%3', '2024-03-05 09:07:00');")
                        .arg(id)
                        .arg(i, 4, 10, QLatin1Char('0'))
                        .arg(QString(200, QChar(u'痛'))));
    }
    execute(db, QStringLiteral("COMMIT"));
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
}

namespace {

// Rows of one query as "a|b|c" texts; false when the query fails.
bool queryRows(sqlite3* db, const char* sql, QStringList& rows) {
    // Rows are appended to what the list already holds, so several queries can share one. A NULL
    // column reads as an empty text.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList columns;
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)));
        rows << columns.join(QLatin1Char('|'));
    }
    sqlite3_finalize(statement);
    // The loop also ends on an error, after some rows may have been added; only SQLITE_DONE means
    // the result is complete.
    return rc == SQLITE_DONE;
}

}  // namespace

QStringList readCaseRows(const QString& path) {
    sqlite3* db = nullptr;
    QStringList verdict;
    QStringList rows;
    // The chain stops at the first failure, so no table is read unless the integrity check gave
    // the single row "ok". The rows of cases follow those of patient_info.
    const bool read = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                      queryRows(db, "PRAGMA integrity_check", verdict) &&
                      verdict == QStringList{QStringLiteral("ok")} &&
                      queryRows(db, "SELECT * FROM patient_info ORDER BY rowid", rows) &&
                      queryRows(db, "SELECT * FROM cases ORDER BY rowid", rows);
    // SQLite usually hands out a connection even when opening fails, and it has to be closed too;
    // closing null does nothing.
    sqlite3_close(db);
    // Rows read before a failure are dropped, so a partial result never passes for a whole one.
    return read ? rows : QStringList{};
}

QMap<QString, QByteArray> folderHashes(const QString& folder) {
    QMap<QString, QByteArray> hashes;
    // Hidden and system entries count as well, so a leftover temporary file shows up in a
    // comparison.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = QDir(folder).relativeFilePath(it.filePath());
        if (it.fileInfo().isDir()) {
            // The slash and the empty hash give folders entries of their own, so an empty folder
            // that appears or vanishes changes the map.
            hashes.insert(relative + QLatin1Char('/'), {});
            continue;
        }
        hashes.insert(relative, QCryptographicHash::hash(readFile(it.filePath()), QCryptographicHash::Sha256));
    }
    return hashes;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that does not open reads the same as an empty one.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(data), data.size());
}

QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList entryNames(const QString& archive) {
    QStringList names;
    unzFile unz = unzOpen64(QFile::encodeName(archive).constData());
    if (unz == nullptr) return names;
    for (int rc = unzGoToFirstFile(unz); rc == UNZ_OK; rc = unzGoToNextFile(unz)) {
        char name[4096] = {};
        unz_file_info64 info{};
        // An unreadable entry ends the walk, and the names found so far are returned.
        if (unzGetCurrentFileInfo64(unz, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        names << QString::fromUtf8(name);
    }
    unzClose(unz);
    return names;
}

bool archiveIsSound(const QString& archive) {
    unzFile unz = unzOpen64(QFile::encodeName(archive).constData());
    if (unz == nullptr) return false;
    std::vector<char> buffer(1 << 20);
    bool sound = true;
    int rc = unzGoToFirstFile(unz);
    for (; rc == UNZ_OK && sound; rc = unzGoToNextFile(unz)) {
        sound = unzOpenCurrentFile(unz) == UNZ_OK;
        int n = 0;
        // The entry must be read to its end, because minizip reports a wrong CRC on closing only
        // after all its bytes were read. A negative count is a read error and fails the check
        // below.
        while (sound && (n = unzReadCurrentFile(unz, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
        }
        sound = sound && n == 0 && unzCloseCurrentFile(unz) == UNZ_OK;
    }
    // Any other code means that the walk broke off inside a damaged directory.
    sound = sound && rc == UNZ_END_OF_LIST_OF_FILE;
    // unzClose stands first so that the archive is closed even when it was found damaged.
    return unzClose(unz) == UNZ_OK && sound;
}

bool unzipTestPasses(const QString& archive) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tqq"), archive});
    // The result is also false when unzip is not installed or takes longer than a minute.
    return unzip.waitForFinished(60000) && unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
}

ZipBuilder::ZipBuilder(const QString& path) {
    zip_ = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip_, nullptr);
}

ZipBuilder::~ZipBuilder() {
    close();
}

void ZipBuilder::add(const QByteArray& name, const QByteArray& data, const Options& options) {
    zip_fileinfo info{};
    info.tmz_date.tm_year = 2024;
    info.tmz_date.tm_mday = 5;
    // Months count from 0, so 2 is March. The date is fixed to keep the fixtures independent of
    // the clock.
    info.tmz_date.tm_mon = 2;
    info.external_fa = options.externalAttributes;
    // This long form is used because it takes the version and flag fields that Options sets. The
    // negative window bits ask for raw deflate without a zlib header, as zip entries need.
    ASSERT_EQ(zipOpenNewFileInZip4_64(zip_, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, options.method,
                                      Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0,
                                      options.versionMadeBy, options.flagBase, 0),
              ZIP_OK);
    // Empty data still leaves an entry of size zero, which is how a folder is added.
    if (!data.isEmpty()) {
        ASSERT_EQ(zipWriteInFileInZip(zip_, data.constData(), static_cast<unsigned>(data.size())), ZIP_OK);
    }
    ASSERT_EQ(zipCloseFileInZip(zip_), ZIP_OK);
}

void ZipBuilder::addZeros(const QByteArray& name, qint64 size) {
    zip_fileinfo info{};
    info.tmz_date.tm_year = 2024;
    // Plain zip sizes have 32 bits and 0xFFFFFFFF is the ZIP64 marker, so ZIP64 starts at exactly
    // that size.
    ASSERT_EQ(zipOpenNewFileInZip64(zip_, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, size >= 0xFFFFFFFF ? 1 : 0),
              ZIP_OK);
    const std::vector<char> zeros(1 << 20, 0);
    // The last round writes only the rest: 2.5 MiB goes out as 1, 1 and 0.5 MiB, and left then
    // falls below zero and ends the loop.
    for (qint64 left = size; left > 0; left -= static_cast<qint64>(zeros.size())) {
        const auto n = static_cast<unsigned>(std::min<qint64>(left, static_cast<qint64>(zeros.size())));
        ASSERT_EQ(zipWriteInFileInZip(zip_, zeros.data(), n), ZIP_OK);
    }
    ASSERT_EQ(zipCloseFileInZip(zip_), ZIP_OK);
}

// Closing writes the central directory, so the archive cannot be read before this. The handle is
// cleared even after a failure, so the destructor does not close it again.
void ZipBuilder::close() {
    if (zip_ != nullptr) {
        EXPECT_EQ(zipClose(zip_, nullptr), ZIP_OK);
    }
    zip_ = nullptr;
}

void DataFolderTest::SetUp() {
    ASSERT_TRUE(root.isValid());
    // SQLite creates a database file but not its folder, so the folders come first.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("run/sqlite")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("backups")));
    makeCaseDatabase(database(), 20, QStringLiteral("old"));
}

}  // namespace qarn::archive::test
