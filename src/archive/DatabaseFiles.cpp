#include "archive/DatabaseFiles.h"

#include "datastore/Connection.h"

#include <QThread>
#include <algorithm>

namespace qarn::archive {

namespace {

constexpr int pagesPerStep = 1024;
constexpr int busyRetries = 100;  // 5 s in 50 ms waits, as long as a busy timeout would allow

bool open(Connection& db, const QString& path, OpenMode mode, QString* error) {
    if (db.open(path, mode)) return true;
    *error = QStringLiteral("%1: %2").arg(path, db.errorText());
    return false;
}

bool execute(Connection& db, const QString& sql, QString* error) {
    if (db.exec(sql)) return true;
    *error = db.errorText();
    return false;
}

bool isOrdinaryTable(Connection& db, const QString& name, QString* error) {
    Statement statement(db, QStringLiteral("SELECT type, sql FROM sqlite_schema WHERE name = ?1"));
    if (!statement.isValid() || !statement.bind(1, name)) {
        *error = db.errorText();
        return false;
    }
    if (!statement.step()) {
        *error = statement.done() ? QStringLiteral("no table %1").arg(name) : db.errorText();
        return false;
    }
    if (statement.text(0) != QLatin1String("table") ||
        statement.text(1).startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive)) {
        *error = QStringLiteral("%1 is not an ordinary table").arg(name);
        return false;
    }
    return true;
}

}  // namespace

struct DatabaseReader::Impl {
    Connection db;
    bool reading = false;
};

DatabaseReader::DatabaseReader() : impl_(new Impl) {}

DatabaseReader::~DatabaseReader() {
    if (impl_->reading) impl_->db.exec(QStringLiteral("ROLLBACK"));
    delete impl_;
}

DatabaseReader::Opened DatabaseReader::open(const QString& path, QString* error) {
    Connection& db = impl_->db;
    if (!archive::open(db, path, OpenMode::ReadWrite, error)) return Opened::Failed;
    db.setBusyTimeout(5000);
    {
        Statement mode(db, QStringLiteral("PRAGMA journal_mode"));
        if (!mode.step()) {
            *error = db.errorText();
            return Opened::Failed;
        }
        if (mode.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0) return Opened::WalMode;
    }
    // The read takes the shared lock, which the transaction keeps until this reader goes.
    if (!execute(db, QStringLiteral("BEGIN; SELECT count(*) FROM sqlite_schema"), error)) return Opened::Failed;
    impl_->reading = true;
    std::int64_t bytes = 0;
    if (!db.mainFileSize(bytes)) {
        *error = QStringLiteral("database file not readable");
        return Opened::Failed;
    }
    size_ = bytes;
    return Opened::Ok;
}

qint64 DatabaseReader::read(char* data, qint64 capacity) {
    const qint64 n = std::min(capacity, size_ - offset_);
    if (n <= 0) return 0;
    if (!impl_->db.readMainFile(data, static_cast<int>(n), offset_)) return -1;
    offset_ += n;
    return n;
}

bool snapshotDatabase(const QString& source, const QString& target, const ProgressFunction& progress, QString* error) {
    // Read-write without create: a hot journal left by a crash is rolled back first, as any opening would.
    Connection from;
    if (!open(from, source, OpenMode::ReadWrite, error)) return false;
    Connection to;
    if (!open(to, target, OpenMode::Create, error)) return false;
    // The copy needs no journal (it is new, and removed on failure); its writes are synced like every
    // other write to the backup folder.
    if (!execute(to, QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=EXTRA"), error)) return false;
    {
        OnlineBackup backup(to, from);
        if (!backup.isValid()) {
            *error = backup.errorText();
            return false;
        }
        int busy = 0;
        for (;;) {
            const OnlineBackup::Step step = backup.step(pagesPerStep);
            if (step == OnlineBackup::Step::Done) break;
            if (step == OnlineBackup::Step::Busy) {
                if (++busy > busyRetries) {
                    *error = QStringLiteral("database busy");
                    return false;
                }
                QThread::msleep(50);
                continue;
            }
            if (step == OnlineBackup::Step::Failed) {
                *error = backup.errorText();
                return false;
            }
            busy = 0;
            const qint64 pages = backup.pageCount();
            if (progress && !progress(Step::Snapshot, pages - backup.remaining(), pages)) {
                *error = QStringLiteral("cancelled");
                return false;
            }
        }
        if (!backup.finish()) {
            *error = backup.errorText();
            return false;
        }
    }
    // The copy leaves WAL mode, so that the archive holds one self-contained file, as the program keeps it.
    if (!execute(to, QStringLiteral("PRAGMA journal_mode=DELETE"), error)) return false;
    if (!to.close()) {
        *error = to.errorText();
        return false;
    }
    return true;
}

bool isSoundCaseDatabase(const QString& path, QString* error) {
    Connection db;
    if (!open(db, path, OpenMode::ReadOnly, error)) return false;
    // The file comes from outside: its schema may not run code of its own.
    db.setFlag(ConnectionFlag::Defensive, true);
    db.setFlag(ConnectionFlag::TrustedSchema, false);
    {
        Statement check(db, QStringLiteral("PRAGMA integrity_check(1)"));
        if (!check.step()) {
            *error = db.errorText();
            return false;
        }
        const QString verdict = check.text(0);
        if (verdict != QLatin1String("ok")) {
            *error = verdict;
            return false;
        }
    }
    return isOrdinaryTable(db, QStringLiteral("patient_info"), error) &&
           isOrdinaryTable(db, QStringLiteral("cases"), error);
}

}  // namespace qarn::archive
