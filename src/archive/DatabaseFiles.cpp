#include "archive/DatabaseFiles.h"

#include <sqlite3.h>
#include <QThread>
#include <algorithm>
#include <memory>

namespace qarn::archive {

namespace {

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
struct BackupFinisher {
    void operator()(sqlite3_backup* backup) const { sqlite3_backup_finish(backup); }
};
using Connection = std::unique_ptr<sqlite3, SqliteCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

constexpr int pagesPerStep = 1024;
constexpr int busyRetries = 100;  // 5 s in 50 ms waits, as long as a busy timeout would allow

// SQLite takes file names as UTF-8 on every system.
Connection open(const QString& path, int flags, QString* error) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK) {
        *error = QStringLiteral("%1: %2").arg(
            path, db ? QString::fromUtf8(sqlite3_errmsg(db.get())) : QString::fromUtf8(sqlite3_errstr(rc)));
        return nullptr;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    return db;
}

QString messageOf(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

bool execute(sqlite3* db, const char* sql, QString* error) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    *error = messageOf(db);
    return false;
}

Statement prepare(sqlite3* db, const char* sql, QString* error) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        *error = messageOf(db);
        return nullptr;
    }
    return Statement(raw);
}

bool isOrdinaryTable(sqlite3* db, const char* name, QString* error) {
    Statement statement = prepare(db, "SELECT type, sql FROM sqlite_schema WHERE name = ?1", error);
    if (!statement) return false;
    sqlite3_bind_text(statement.get(), 1, name, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW) {
        *error = rc == SQLITE_DONE ? QStringLiteral("no table %1").arg(QString::fromLatin1(name)) : messageOf(db);
        return false;
    }
    const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 1)));
    if (type != QLatin1String("table") || sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive)) {
        *error = QStringLiteral("%1 is not an ordinary table").arg(QString::fromLatin1(name));
        return false;
    }
    return true;
}

}  // namespace

struct DatabaseReader::Impl {
    Connection db;
    sqlite3_file* file = nullptr;
    bool reading = false;
};

DatabaseReader::DatabaseReader() : impl_(new Impl) {}

DatabaseReader::~DatabaseReader() {
    if (impl_->reading) sqlite3_exec(impl_->db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    delete impl_;
}

DatabaseReader::Opened DatabaseReader::open(const QString& path, QString* error) {
    impl_->db = archive::open(path, SQLITE_OPEN_READWRITE, error);
    if (!impl_->db) return Opened::Failed;
    sqlite3* db = impl_->db.get();
    sqlite3_busy_timeout(db, 5000);
    Statement mode = prepare(db, "PRAGMA journal_mode", error);
    if (!mode) return Opened::Failed;
    if (sqlite3_step(mode.get()) != SQLITE_ROW) {
        *error = messageOf(db);
        return Opened::Failed;
    }
    if (qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0)), "wal") == 0) return Opened::WalMode;
    mode.reset();
    // The read takes the shared lock, which the transaction keeps until this reader goes.
    if (!execute(db, "BEGIN; SELECT count(*) FROM sqlite_schema", error)) return Opened::Failed;
    impl_->reading = true;
    sqlite3_int64 bytes = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &impl_->file) != SQLITE_OK || !impl_->file ||
        !impl_->file->pMethods || impl_->file->pMethods->xFileSize(impl_->file, &bytes) != SQLITE_OK) {
        *error = QStringLiteral("database file not readable");
        return Opened::Failed;
    }
    size_ = bytes;
    return Opened::Ok;
}

qint64 DatabaseReader::read(char* data, qint64 capacity) {
    const qint64 n = std::min(capacity, size_ - offset_);
    if (n <= 0) return 0;
    if (impl_->file->pMethods->xRead(impl_->file, data, static_cast<int>(n), offset_) != SQLITE_OK) return -1;
    offset_ += n;
    return n;
}

bool snapshotDatabase(const QString& source, const QString& target, const ProgressFunction& progress, QString* error) {
    // Read-write without create: a hot journal left by a crash is rolled back first, as any opening would.
    Connection from = open(source, SQLITE_OPEN_READWRITE, error);
    if (!from) return false;
    Connection to = open(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!to) return false;
    // The copy needs no journal (it is new, and removed on failure); its writes are synced like every
    // other write to the backup folder.
    if (!execute(to.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=EXTRA", error)) return false;
    std::unique_ptr<sqlite3_backup, BackupFinisher> backup(sqlite3_backup_init(to.get(), "main", from.get(), "main"));
    if (!backup) {
        *error = messageOf(to.get());
        return false;
    }
    int busy = 0;
    for (;;) {
        const int rc = sqlite3_backup_step(backup.get(), pagesPerStep);
        if (rc == SQLITE_DONE) break;
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
            if (++busy > busyRetries) {
                *error = QStringLiteral("database busy");
                return false;
            }
            QThread::msleep(50);
            continue;
        }
        if (rc != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errstr(rc));
            return false;
        }
        busy = 0;
        const qint64 pages = sqlite3_backup_pagecount(backup.get());
        if (progress && !progress(Step::Snapshot, pages - sqlite3_backup_remaining(backup.get()), pages)) {
            *error = QStringLiteral("cancelled");
            return false;
        }
    }
    const int finished = sqlite3_backup_finish(backup.release());
    if (finished != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errstr(finished));
        return false;
    }
    // The copy leaves WAL mode, so that the archive holds one self-contained file, as the program keeps it.
    if (!execute(to.get(), "PRAGMA journal_mode=DELETE", error)) return false;
    if (sqlite3_close(to.get()) != SQLITE_OK) {
        *error = messageOf(to.get());
        return false;
    }
    to.release();
    return true;
}

bool isSoundCaseDatabase(const QString& path, QString* error) {
    Connection db = open(path, SQLITE_OPEN_READONLY, error);
    if (!db) return false;
    // The file comes from outside: its schema may not run code of its own.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    Statement check = prepare(db.get(), "PRAGMA integrity_check(1)", error);
    if (!check) return false;
    const int rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) {
        *error = messageOf(db.get());
        return false;
    }
    const QString verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)));
    if (verdict != QLatin1String("ok")) {
        *error = verdict;
        return false;
    }
    check.reset();
    return isOrdinaryTable(db.get(), "patient_info", error) && isOrdinaryTable(db.get(), "cases", error);
}

}  // namespace qarn::archive
