#include "datastore/Database.h"

#include "datastore/KnownSchema.h"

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
    if (plain.match(name).hasMatch() && !Connection::isKeyword(name.toUtf8())) return name;
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

struct Database::Impl {
    struct Kept {
        std::shared_ptr<TableSnapshot> snapshot;
        std::int64_t stamp = -1;
    };

    Connection connection;
    StatementCache statements;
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
        if (!connection.isOpen()) return;
        if (rowListeners.empty()) {
            connection.setRowChangeHook(nullptr);
            return;
        }
        connection.setRowChangeHook([this](const char* table, std::int64_t rowid) { tellRowChange(table, rowid); });
    }

    // While someone can make the holder of a lock let go, a write that finds the file locked
    // asks it to, and tries again for a while; otherwise it fails at once, as SQLite does.
    void watchLocks() {
        if (!connection.isOpen()) return;
        if (!lockWaitHandler) {
            connection.setBusyHandler(nullptr);
            return;
        }
        connection.setBusyHandler([this](int attempts) {
            if (attempts >= maxLockWaits || !lockWaitHandler) return false;
            lockWaitHandler();
            Connection::sleep(lockWaitMilliseconds);
            return true;
        });
    }
    // query_only makes SQLite itself refuse every change, through any statement, cached or not.
    bool refuseWrites() { return connection.exec(QStringLiteral("PRAGMA query_only=ON")); }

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
    CachedStatement statement = statements.take(connection, sql);
    if (!statement || !statement->step()) return false;
    value = statement->int64Value(0);
    return true;
}

Observed Database::Impl::observe() {
    Observed now;
    now.totalChanges = connection.totalChanges();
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
    Connection& connection = d->connection;
    if (!connection.open(fileName, create ? OpenMode::Create : OpenMode::ReadWrite)) return false;
    // Every commit reaches the disk before the program goes on; the rollback journal stays. EXTRA
    // also syncs the folder once the journal is deleted: under FULL a power cut could bring the
    // journal back and have the next opening roll back a commit that had been reported done.
    // Re-opened after a backup, a damaged file stays damaged.
    if (!refuseSchemaCode(connection) || !connection.exec(QStringLiteral("PRAGMA synchronous=EXTRA")) ||
        (d->damaged && !d->refuseWrites())) {
        connection.close();
        return false;
    }
    d->dropCaches();
    Impl* impl = d.get();
    connection.setRollbackHook([impl] { impl->rolledBack = true; });
    d->watchRows();
    d->watchLocks();
    d->tellRowChange(nullptr, -1);
    return true;
}

bool Database::close() {
    if (!d->connection.isOpen()) return true;
    if (d->connection.inTransaction()) d->connection.exec(QStringLiteral("ROLLBACK TRANSACTION"));
    d->dropCaches();
    d->transactionBegun = false;
    const bool closed = d->connection.close();
    d->tellRowChange(nullptr, -1);
    return closed;
}

bool Database::isOpen() const {
    return d->connection.isOpen();
}

bool Database::inTransaction() const {
    return d->connection.inTransaction();
}

bool Database::exec(const QString& sql) {
    if (!d->connection.isOpen()) return false;
    const bool ok = d->connection.exec(sql);
    // ROLLBACK TO a savepoint undoes changes without calling the rollback hook.
    if (sql.contains(QLatin1String("ROLLBACK"), Qt::CaseInsensitive)) d->rolledBack = true;
    return ok;
}

bool Database::begin() {
    if (!d->connection.isOpen() || d->damaged || d->connection.inTransaction()) return false;
    d->transactionBegun = exec(QStringLiteral("BEGIN TRANSACTION"));
    return d->transactionBegun;
}

bool Database::commit() {
    // A damaged file takes no commit. Changes that SQLite already rolled back cannot be
    // committed either; the rollback that should follow still succeeds.
    if (!d->connection.isOpen() || d->damaged || !d->connection.inTransaction()) return false;
    const bool committed = exec(QStringLiteral("COMMIT TRANSACTION"));
    if (committed) d->transactionBegun = false;
    return committed;
}

bool Database::rollback() {
    if (!d->connection.isOpen()) return false;
    const bool begun = std::exchange(d->transactionBegun, false);
    // A full disk or an I/O error may make SQLite roll the whole transaction back itself.
    // Nothing is left to undo then, and a second ROLLBACK would only fail.
    if (!d->connection.inTransaction()) return begun;
    return exec(QStringLiteral("ROLLBACK TRANSACTION"));
}

void Database::markDamaged() {
    d->damaged = true;
    if (d->connection.isOpen()) d->refuseWrites();
}

bool Database::isDamaged() const {
    return d->damaged;
}

void Database::setLockWaitHandler(std::function<void()> handler) {
    d->lockWaitHandler = std::move(handler);
    d->watchLocks();
}

bool Database::tableExists(const QString& tableName) {
    CachedStatement statement = cachedStatement(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE"));
    return statement && statement->bind(1, tableName) && statement->step();
}

bool Database::createTable(const QString& tableName, const std::vector<FieldDefinition>& fields) {
    if (!d->connection.isOpen() || tableName.isEmpty() || fields.empty()) return false;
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

CachedStatement Database::cachedStatement(const QString& sql) {
    if (!d->connection.isOpen()) return {};
    return d->statements.take(d->connection, sql);
}

Connection& Database::connection() {
    return d->connection;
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
    if (!d->connection.isOpen()) return QStringLiteral("the database is not open");
    return d->connection.errorText();
}

std::int64_t Database::lastInsertRowid() const {
    return d->connection.lastInsertRowid();
}

std::int64_t Database::changeStamp() {
    if (!d->connection.isOpen()) return -1;
    return d->advance(d->observe());
}

std::shared_ptr<TableSnapshot> Database::reusableSnapshot(const QString& tableName) {
    if (!d->connection.isOpen()) return nullptr;
    auto found = d->snapshots.find(tableName.toLower());
    if (found == d->snapshots.end()) return nullptr;
    if (found->second.stamp != changeStamp()) {
        d->snapshots.erase(found);
        return nullptr;
    }
    return found->second.snapshot;
}

void Database::keepSnapshot(const QString& tableName, std::shared_ptr<TableSnapshot> snapshot, std::int64_t stamp) {
    if (!d->connection.isOpen() || !snapshot || stamp < 0) return;
    d->snapshots[tableName.toLower()] = Impl::Kept{std::move(snapshot), stamp};
}

std::int64_t Database::stampAfterSingleRowChange(const QString& tableName, std::int64_t before) {
    if (!d->connection.isOpen()) return -1;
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

}  // namespace qarn
