#include "datastore/Database.h"

#include "datastore/KnownSchema.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <map>
#include <utility>

namespace qarn {

namespace {

// How long a write waits, in all, for a lock to be let go.
constexpr int lockWaitMilliseconds = 10;
constexpr int maxLockWaits = 300;

// The change counters that together tell whether anything in the file may have changed.
struct Observed {
    std::int64_t totalChanges = -1;   // rows changed by this connection
    std::int64_t dataVersion = -1;    // commits of other connections
    std::int64_t schemaVersion = -1;  // schema changes and VACUUM of any connection
    bool operator==(const Observed&) const = default;
};

QString declaredType(int typeCode, int length) {
    switch (typeCode) {
        case 0:
            return {};
        case 1:
        case 2:
        case 3:
        case 4:
        case 7:
            return QStringLiteral("INTEGER");
        case 5:
        case 6:
            return QStringLiteral("NUMERIC");
        case 8:
        case 10:
        case 12:
            return length > 0 ? QStringLiteral("TEXT(%1)").arg(length) : QStringLiteral("TEXT");
        case 11:
            return QStringLiteral("BLOB");
        case -1:
            return QStringLiteral("INTEGER PRIMARY KEY");
        default:
            return QStringLiteral("NONE");
    }
}

}  // namespace

QString sqlIdentifier(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QByteArray bytes = name.toUtf8();
    if (plain.match(name).hasMatch() && !sqlite3_keyword_check(bytes.constData(), static_cast<int>(bytes.size())))
        return name;
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

struct Database::Impl {
    struct Kept {
        std::shared_ptr<TableSnapshot> snapshot;
        std::int64_t stamp = -1;
    };

    sqlite3* db = nullptr;
    std::map<QString, std::unique_ptr<Statement>> statements;
    std::map<QString, Kept> snapshots;  // keyed by lower-case table name
    Observed last;
    std::int64_t stamp = 0;
    bool rolledBack = false;
    // Set by begin(), cleared when the transaction ends through commit() or rollback().
    bool transactionBegun = false;
    bool damaged = false;
    std::function<void()> lockWaitHandler;
    std::map<int, RowChangeListener> rowListeners;
    int nextListenerId = 1;

    void tellRowChange(const char* table, std::int64_t rowid) {
        // A listener may remove itself while being told.
        const std::map<int, RowChangeListener> listeners = rowListeners;
        for (const auto& [id, listener] : listeners) listener(table, rowid);
    }
    // SQLite reports row changes only while someone listens, so bulk writes cost nothing otherwise.
    void watchRows() {
        if (!db) return;
        if (rowListeners.empty()) {
            sqlite3_update_hook(db, nullptr, nullptr);
            return;
        }
        sqlite3_update_hook(
            db,
            [](void* impl, int, const char*, const char* table, sqlite3_int64 rowid) {
                static_cast<Impl*>(impl)->tellRowChange(table, rowid);
            },
            this);
    }

    // While someone can make the holder of a lock let go, a write that finds the file locked
    // asks it to, and tries again for a while; otherwise it fails at once, as SQLite does.
    void watchLocks() {
        if (!db) return;
        if (!lockWaitHandler) {
            sqlite3_busy_handler(db, nullptr, nullptr);
            return;
        }
        sqlite3_busy_handler(
            db,
            [](void* impl, int attempts) {
                auto* self = static_cast<Impl*>(impl);
                if (attempts >= maxLockWaits || !self->lockWaitHandler) return 0;
                self->lockWaitHandler();
                sqlite3_sleep(lockWaitMilliseconds);
                return 1;
            },
            this);
    }
    // query_only makes SQLite itself refuse every change, through any statement, cached or not.
    bool refuseWrites() { return sqlite3_exec(db, "PRAGMA query_only=ON", nullptr, nullptr, nullptr) == SQLITE_OK; }

    bool pragmaValue(const QString& sql, std::int64_t& value);
    Observed observe();
    std::int64_t advance(const Observed& now);
    void dropCaches() {
        statements.clear();
        snapshots.clear();
        last = Observed{};
        ++stamp;
    }
};

bool Database::Impl::pragmaValue(const QString& sql, std::int64_t& value) {
    auto found = statements.find(sql);
    Statement* statement = nullptr;
    if (found != statements.end()) {
        statement = found->second.get();
        statement->reset();
    } else {
        auto made = std::make_unique<Statement>(db, sql);
        if (!made->isValid()) return false;
        statement = made.get();
        statements.emplace(sql, std::move(made));
    }
    const bool ok = statement->step();
    if (ok) value = statement->int64Value(0);
    statement->reset();
    return ok;
}

Observed Database::Impl::observe() {
    Observed now;
    now.totalChanges = sqlite3_total_changes64(db);
    if (!pragmaValue(QStringLiteral("PRAGMA data_version"), now.dataVersion) ||
        !pragmaValue(QStringLiteral("PRAGMA schema_version"), now.schemaVersion))
        return Observed{};
    return now;
}

std::int64_t Database::Impl::advance(const Observed& now) {
    // An unreadable counter means nothing can be vouched for: every call is a new stamp.
    if (now == Observed{} || now != last || rolledBack) {
        ++stamp;
        last = now;
        rolledBack = false;
    }
    return stamp;
}

Database::Database() : d(std::make_unique<Impl>()) {}

Database::~Database() {
    close();
}

bool Database::open(const QString& fileName, bool create) {
    close();
    if (fileName.isEmpty()) return false;
    const QByteArray path = fileName.toUtf8();
    // A connection is used by one thread only, so SQLite's own locking of each call is saved.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    // Every commit reaches the disk before the program goes on; the rollback journal stays. EXTRA
    // also syncs the folder once the journal is deleted: under FULL a power cut could bring the
    // journal back and have the next opening roll back a commit that had been reported done.
    if (!refuseSchemaCode(db) || sqlite3_exec(db, "PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    d->db = db;
    // Re-opened after a backup, a damaged file stays damaged.
    if (d->damaged && !d->refuseWrites()) {
        sqlite3_close(db);
        d->db = nullptr;
        return false;
    }
    d->dropCaches();
    sqlite3_rollback_hook(
        db, [](void* impl) { static_cast<Impl*>(impl)->rolledBack = true; }, d.get());
    d->watchRows();
    d->watchLocks();
    d->tellRowChange(nullptr, -1);
    return true;
}

bool Database::close() {
    if (!d->db) return true;
    if (!sqlite3_get_autocommit(d->db)) sqlite3_exec(d->db, "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr);
    d->dropCaches();
    d->transactionBegun = false;
    const int result = sqlite3_close_v2(d->db);
    d->db = nullptr;
    d->tellRowChange(nullptr, -1);
    return result == SQLITE_OK;
}

bool Database::isOpen() const {
    return d->db != nullptr;
}

bool Database::inTransaction() const {
    return d->db && !sqlite3_get_autocommit(d->db);
}

bool Database::exec(const QString& sql) {
    if (!d->db) return false;
    const QByteArray text = sql.toUtf8();
    char* error = nullptr;
    const int result = sqlite3_exec(d->db, text.constData(), nullptr, nullptr, &error);
    sqlite3_free(error);
    // ROLLBACK TO a savepoint undoes changes without calling the rollback hook.
    if (sql.contains(QLatin1String("ROLLBACK"), Qt::CaseInsensitive)) d->rolledBack = true;
    return result == SQLITE_OK;
}

bool Database::begin() {
    if (!d->db || d->damaged || !sqlite3_get_autocommit(d->db)) return false;
    d->transactionBegun = exec(QStringLiteral("BEGIN TRANSACTION"));
    return d->transactionBegun;
}

bool Database::commit() {
    // A damaged file takes no commit. Changes that SQLite already rolled back cannot be
    // committed either; the rollback that should follow still succeeds.
    if (!d->db || d->damaged || sqlite3_get_autocommit(d->db)) return false;
    const bool committed = exec(QStringLiteral("COMMIT TRANSACTION"));
    if (committed) d->transactionBegun = false;
    return committed;
}

bool Database::rollback() {
    if (!d->db) return false;
    const bool begun = std::exchange(d->transactionBegun, false);
    // A full disk or an I/O error may make SQLite roll the whole transaction back itself.
    // Nothing is left to undo then, and a second ROLLBACK would only fail.
    if (sqlite3_get_autocommit(d->db)) return begun;
    return exec(QStringLiteral("ROLLBACK TRANSACTION"));
}

void Database::markDamaged() {
    d->damaged = true;
    if (d->db) d->refuseWrites();
}

bool Database::isDamaged() const {
    return d->damaged;
}

void Database::setLockWaitHandler(std::function<void()> handler) {
    d->lockWaitHandler = std::move(handler);
    d->watchLocks();
}

bool Database::tableExists(const QString& tableName) {
    Statement* statement = cachedStatement(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE"));
    if (!statement || !statement->bind(1, tableName)) return false;
    const bool found = statement->step();
    statement->reset();
    return found;
}

bool Database::createTable(const QString& tableName, const std::vector<FieldDefinition>& fields) {
    if (!d->db || tableName.isEmpty() || fields.empty()) return false;
    QStringList columns;
    for (const FieldDefinition& field : fields) {
        const QString type = declaredType(field.typeCode, field.length);
        columns << (type.isEmpty() ? sqlIdentifier(field.name) : sqlIdentifier(field.name) + QLatin1Char(' ') + type);
    }
    return exec(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(sqlIdentifier(tableName), columns.join(QStringLiteral(", "))));
}

bool Database::deleteAllRows(const QString& tableName) {
    if (tableName.isEmpty()) return false;
    const bool deleted = exec(QStringLiteral("DELETE FROM ") + sqlIdentifier(tableName));
    // SQLite empties a table without a WHERE in one step and reports no rows.
    d->tellRowChange(tableName.toUtf8().constData(), -1);
    return deleted;
}

Statement* Database::cachedStatement(const QString& sql) {
    if (!d->db) return nullptr;
    auto found = d->statements.find(sql);
    if (found != d->statements.end()) {
        found->second->reset();
        return found->second.get();
    }
    auto made = std::make_unique<Statement>(d->db, sql);
    if (!made->isValid()) return nullptr;
    Statement* statement = made.get();
    d->statements.emplace(sql, std::move(made));
    return statement;
}

sqlite3* Database::handle() const {
    return d->db;
}

int Database::addRowChangeListener(RowChangeListener listener) {
    const int id = d->nextListenerId++;
    d->rowListeners.emplace(id, std::move(listener));
    d->watchRows();
    return id;
}

void Database::removeRowChangeListener(int id) {
    d->rowListeners.erase(id);
    d->watchRows();
}

QString Database::errorText() const {
    if (!d->db) return QStringLiteral("the database is not open");
    return QString::fromUtf8(sqlite3_errmsg(d->db));
}

std::int64_t Database::lastInsertRowid() const { return d->db ? sqlite3_last_insert_rowid(d->db) : 0; }

std::int64_t Database::changeStamp() {
    if (!d->db) return -1;
    return d->advance(d->observe());
}

std::shared_ptr<TableSnapshot> Database::reusableSnapshot(const QString& tableName) {
    if (!d->db) return nullptr;
    auto found = d->snapshots.find(tableName.toLower());
    if (found == d->snapshots.end()) return nullptr;
    if (found->second.stamp != changeStamp()) {
        d->snapshots.erase(found);
        return nullptr;
    }
    return found->second.snapshot;
}

void Database::keepSnapshot(const QString& tableName, std::shared_ptr<TableSnapshot> snapshot, std::int64_t stamp) {
    if (!d->db || !snapshot || stamp < 0) return;
    d->snapshots[tableName.toLower()] = Impl::Kept{std::move(snapshot), stamp};
}

std::int64_t Database::stampAfterSingleRowChange(const QString& tableName, std::int64_t before) {
    if (!d->db) return -1;
    const Observed previous = d->last;
    const bool unchangedSince = d->stamp == before && !d->rolledBack && previous != Observed{};
    const Observed now = d->observe();
    const std::int64_t after = d->advance(now);
    d->snapshots.erase(tableName.toLower());
    const bool single = unchangedSince && now != Observed{} && now.dataVersion == previous.dataVersion &&
                        now.schemaVersion == previous.schemaVersion && now.totalChanges == previous.totalChanges + 1;
    if (!single) return -1;
    // Only that one row of tableName changed, so what was kept of the other tables still holds.
    for (auto& [name, kept] : d->snapshots)
        if (kept.stamp == before) kept.stamp = after;
    return after;
}

ReadTransaction::ReadTransaction(Database& database) : database_(database), began_(database.begin()) {}

ReadTransaction::~ReadTransaction() {
    // Nothing was written through it, so ending it cannot lose anything.
    if (began_ && !database_.commit()) database_.rollback();
}

// Statement

Statement::Statement(sqlite3* db, const QString& sql) {
    if (!db) return;
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt_, &tail) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return;
    }
    // One statement only: anything after it would be silently ignored.
    const QByteArray rest = tail ? QByteArray(tail, text.constData() + text.size() - tail).trimmed() : QByteArray();
    if (!rest.isEmpty() && rest != ";") {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

bool Statement::isValid() const {
    return stmt_ != nullptr;
}

void Statement::reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    lastResult_ = 0;
}

bool Statement::bind(int index, const SqlValue& value) {
    if (!stmt_) return false;
    int result = SQLITE_MISUSE;
    if (std::holds_alternative<std::monostate>(value)) {
        result = sqlite3_bind_null(stmt_, index);
    } else if (const int* number = std::get_if<int>(&value)) {
        result = sqlite3_bind_int(stmt_, index, *number);
    } else if (const std::int64_t* big = std::get_if<std::int64_t>(&value)) {
        result = sqlite3_bind_int64(stmt_, index, *big);
    } else if (const double* real = std::get_if<double>(&value)) {
        result = sqlite3_bind_double(stmt_, index, *real);
    } else if (const QString* text = std::get_if<QString>(&value)) {
        // An empty QByteArray still points at "", so an empty text binds as '' and not as NULL.
        const QByteArray utf8 = text->toUtf8();
        result = sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    } else if (const QByteArray* bytes = std::get_if<QByteArray>(&value)) {
        result = bytes->isEmpty() ? sqlite3_bind_zeroblob(stmt_, index, 0)
                                  : sqlite3_bind_blob(stmt_, index, bytes->constData(), static_cast<int>(bytes->size()),
                                                      SQLITE_TRANSIENT);
    }
    return result == SQLITE_OK;
}

bool Statement::bindAll(const SqlValues& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!bind(static_cast<int>(i) + 1, values[i])) return false;
    return true;
}

bool Statement::step() {
    if (!stmt_) return false;
    lastResult_ = sqlite3_step(stmt_);
    return lastResult_ == SQLITE_ROW;
}

bool Statement::done() const {
    return lastResult_ == SQLITE_DONE;
}

bool Statement::run() {
    while (step()) {
    }
    return done();
}

int Statement::columnCount() const {
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

bool Statement::isNull(int column) const {
    return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

QString Statement::text(int column) const {
    if (!stmt_) return {};
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!bytes) return {};
    return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column));
}

std::string_view Statement::utf8Text(int column) const {
    if (!stmt_) return {};
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!bytes) return {};
    return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

int Statement::intValue(int column) const {
    return stmt_ ? sqlite3_column_int(stmt_, column) : 0;
}

std::int64_t Statement::int64Value(int column) const {
    return stmt_ ? sqlite3_column_int64(stmt_, column) : 0;
}

}  // namespace qarn
