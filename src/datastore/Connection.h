#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_backup;

namespace qarn {

// A value bound into SQL or written to a column, with its own type.
using SqlValue = std::variant<std::monostate, int, std::int64_t, double, QString, QByteArray>;
using SqlValues = std::vector<SqlValue>;

// How a connection opens its file.
enum class OpenMode {
    ReadOnly,
    ReadWrite,  // the file must exist; a hot journal left by a crash is rolled back first
    Create,     // read-write, made when absent
};

// Switches of a connection that guard against a file from outside.
enum class ConnectionFlag { Defensive, TrustedSchema, LoadExtension, Triggers, Views };

// Limits of a connection to a file from outside.
enum class ConnectionLimit { ValueLength, SqlLength, Attached, ExpressionDepth, TriggerDepth };

// How a statement's last step failed.
enum class StepFailure {
    None,    // it gave a row or finished
    Damage,  // the file is corrupt or no database
    Busy,    // locked by another connection, or interrupted
    TooBig,  // a value or statement longer than the connection's limit
    Other,
};

// One connection to one SQLite file, used by one thread at a time (interrupt() excepted).
// Every failure leaves SQLite's text in errorText() and in the log.
class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool open(const QString& fileName, OpenMode mode);
    // True when the file was closed cleanly (everything written has reached SQLite's file).
    bool close();
    bool isOpen() const { return db_ != nullptr; }

    bool exec(const QString& sql);
    // How the last exec() failed.
    StepFailure execFailure() const;
    // The text of the last failure on this connection (after close() or a failed open(), of that).
    QString errorText() const;
    // True while a transaction is open on this connection.
    bool inTransaction() const;

    // True when SQLite confirms the new value.
    bool setFlag(ConnectionFlag flag, bool on);
    void setLimit(ConnectionLimit limit, int value);
    // How long a statement waits for another connection's lock before it fails as busy.
    void setBusyTimeout(int milliseconds);
    // Makes the statement running on this connection stop soon; callable from any thread.
    void interrupt();

    // Asked each time a statement finds the file locked by another connection, with the number of
    // earlier attempts: true to try again (after waiting), false to fail as busy. Empty: fail at once.
    void setBusyHandler(std::function<bool(int attempts)> handler);
    // Told of every row this connection inserts, updates or deletes in a rowid table: the table's
    // name (UTF-8) and the rowid. Empty: no reports, which saves their cost on bulk writes.
    void setRowChangeHook(std::function<void(const char* table, std::int64_t rowid)> hook);
    // Told whenever a transaction of this connection is rolled back, also by SQLite itself.
    void setRollbackHook(std::function<void()> hook);
    // Rows changed by this connection since it opened.
    std::int64_t totalChanges() const;
    // Lets the calling thread sleep.
    static void sleep(int milliseconds);
    // True when the UTF-8 word is one of SQLite's keywords.
    static bool isKeyword(const QByteArray& word);

    // The file's absolute name; empty for a database in memory.
    QString fileName() const;
    std::int64_t lastInsertRowid() const;
    // The main file's size and bytes, read through SQLite's own file handle (so under its locks).
    // False when the file cannot be reached or read.
    bool mainFileSize(std::int64_t& bytes);
    bool readMainFile(char* data, int bytes, std::int64_t offset);

    // For datastore's own hooks and for the benchmarks' reference code; nothing else needs it.
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    QString fileNameForLog_;
    QString closeError_;
    int execResult_ = 0;
    std::function<bool(int)> busyHandler_;
    std::function<void(const char*, std::int64_t)> rowChangeHook_;
    std::function<void()> rollbackHook_;
};

// RAII over sqlite3_stmt: finalized in the destructor; texts bound and read as UTF-8.
class Statement {
public:
    Statement(Connection& connection, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const;
    // Binds in order from parameter 1; an empty QString binds as an empty text, never NULL.
    [[nodiscard]] bool bind(int index, const SqlValue& value);
    [[nodiscard]] bool bindAll(const SqlValues& values);
    // SQLITE_ROW: true; SQLITE_DONE or an error: false (see done()).
    bool step();
    // True when the last step ended with SQLITE_DONE (not with an error).
    bool done() const;
    // How the last step, or the preparation of a statement that is not valid, failed.
    StepFailure failure() const;
    // Runs to completion; true when it ended with SQLITE_DONE.
    bool run();

    int columnCount() const;
    bool isNull(int column) const;
    QString text(int column) const;
    // The column's text as UTF-8 bytes, valid until the next step or reset; empty for NULL.
    std::string_view utf8Text(int column) const;
    int intValue(int column) const;
    std::int64_t int64Value(int column) const;

private:
    friend class StatementCache;
    friend class CachedStatement;
    // Resets the statement and clears its bindings: only at the end of a CachedStatement's scope.
    void reset();

    sqlite3_stmt* stmt_ = nullptr;
    int lastResult_ = 0;
    bool inUse_ = false;  // handed out by a StatementCache
};

// SQLite's online backup: copies one connection's database into another's, a few pages a step,
// while others may go on using the source.
class OnlineBackup {
public:
    OnlineBackup(Connection& target, Connection& source);
    ~OnlineBackup();
    OnlineBackup(const OnlineBackup&) = delete;
    OnlineBackup& operator=(const OnlineBackup&) = delete;

    enum class Step { More, Done, Busy, Failed };
    bool isValid() const { return backup_ != nullptr; }
    Step step(int pages);
    std::int64_t pageCount() const;
    std::int64_t remaining() const;
    // Ends the copy; false when the copy failed.
    bool finish();
    QString errorText() const { return error_; }

private:
    sqlite3_backup* backup_ = nullptr;
    QString error_;
};

}  // namespace qarn
