#pragma once

#include "datastore/Connection.h"
#include "datastore/RowidRuns.h"
#include "datastore/StatementCache.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qarn {

// The columns and ascending rowids of one table at one changeStamp; cursors share it while
// nothing changes.
struct TableSnapshot {
    QStringList columns;
    RowidRuns rowids;
    // No key, unique index or foreign key: an insert or delete of one row changes exactly one rowid.
    bool plainRows = false;
};

// A table or column name as it may stand in SQL: bare when it is a plain identifier,
// otherwise double-quoted. Names come from the program's own constants.
QString sqlIdentifier(const QString& name);

// One column of createTable: name, type code (3 INTEGER, 10 TEXT, ...) and length.
struct FieldDefinition {
    QString name;
    int typeCode = 10;
    int length = 0;
};

// One SQLite database file. Operations on a Database that is not open fail.
// Reports by results only; it never shows a message.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool open(const QString& fileName, bool create);
    bool close();
    bool isOpen() const;
    // True while a transaction begun on this connection is open.
    bool inTransaction() const;

    bool exec(const QString& sql);
    bool begin();
    bool commit();
    // Also true when the transaction that begin() opened was already rolled back by SQLite
    // itself (a full disk, an I/O error): nothing of it is left in the file.
    bool rollback();
    // Damage found in the file: from now on every write fails (exec of a changing statement,
    // begin, commit, a statement step that would change the file, a cursor's update and
    // delete), also after close and open, for as long as this object lives. Reads go on.
    void markDamaged();
    bool isDamaged() const;

    // Called on this connection's thread whenever a write finds the file locked by another
    // connection (the background integrity check), to ask that one to let go. While a handler
    // is set, such a write waits up to three seconds for the lock instead of failing at once.
    void setLockWaitHandler(std::function<void()> handler);

    bool tableExists(const QString& tableName);
    bool createTable(const QString& tableName, const std::vector<FieldDefinition>& fields);
    bool deleteAllRows(const QString& tableName);

    // A prepared statement kept for reuse while the connection stays open, lent for one scope
    // (see CachedStatement). Empty when the SQL does not prepare.
    CachedStatement cachedStatement(const QString& sql);

    Connection& connection();
    // SQLite's text of the last failure on this connection, for the log.
    QString errorText() const;
    // The rowid of the row this connection inserted last.
    std::int64_t lastInsertRowid() const;

    // Told of every row this connection inserts, updates or deletes in a rowid table: the table's
    // name (UTF-8, as written in its declaration) and the rowid. A rowid of -1 says that any row of
    // the table may have changed without a report per row (all rows deleted); a null table says the
    // same of every table (the connection was opened or closed).
    using RowChangeListener = std::function<void(const char* table, std::int64_t rowid)>;
    int addRowChangeListener(RowChangeListener listener);
    void removeRowChangeListener(int id);

    // Grows with every change made through this connection or another one to the file;
    // a cursor may reuse its rowid snapshot while this value is unchanged.
    std::int64_t changeStamp();

    // The snapshot of a table kept at the current changeStamp, null when there is none.
    std::shared_ptr<TableSnapshot> reusableSnapshot(const QString& tableName);
    void keepSnapshot(const QString& tableName, std::shared_ptr<TableSnapshot> snapshot, std::int64_t stamp);
    // Called right after a statement of this connection on tableName. When, since the stamp
    // `before`, exactly one row changed and nothing else did, returns the new stamp: the kept
    // snapshots of the other tables stay valid and the caller may patch its own. Otherwise -1.
    std::int64_t stampAfterSingleRowChange(const QString& tableName, std::int64_t before);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Reads of many statements in one transaction, so that SQLite locks and checks the file once
// instead of once per statement. Inside a transaction already open it does nothing.
class ReadTransaction {
public:
    explicit ReadTransaction(Database& database);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Database& database_;
    bool began_ = false;
};

}  // namespace qarn
