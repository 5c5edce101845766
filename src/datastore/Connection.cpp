/*
 * Wraps SQLite's C interface in three owning classes: one for a connection, one for a prepared
 * statement and one for an online backup. A Connection must be open before a Statement or
 * OnlineBackup is built on it, as both take its raw handle in their constructors. Result codes
 * become booleans or a StepFailure, and most failures are also logged with SQLite's text. Calls on
 * an object without a handle return false, zero or an empty value instead of reaching SQLite.
 */
#include "datastore/Connection.h"

#include <sqlite3.h>

#include <QDebug>

namespace qarn {

namespace {

QString sqliteText(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

int flagOption(ConnectionFlag flag) {
    switch (flag) {
        case ConnectionFlag::Defensive:
            return SQLITE_DBCONFIG_DEFENSIVE;
        case ConnectionFlag::TrustedSchema:
            return SQLITE_DBCONFIG_TRUSTED_SCHEMA;
        case ConnectionFlag::LoadExtension:
            return SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION;
        case ConnectionFlag::Triggers:
            return SQLITE_DBCONFIG_ENABLE_TRIGGER;
        case ConnectionFlag::Views:
            return SQLITE_DBCONFIG_ENABLE_VIEW;
    }
    // No SQLite option has this number, so sqlite3_db_config() refuses it and setFlag() returns
    // false.
    return -1;
}

int limitId(ConnectionLimit limit) {
    switch (limit) {
        case ConnectionLimit::ValueLength:
            return SQLITE_LIMIT_LENGTH;
        case ConnectionLimit::SqlLength:
            return SQLITE_LIMIT_SQL_LENGTH;
        case ConnectionLimit::Attached:
            return SQLITE_LIMIT_ATTACHED;
        case ConnectionLimit::ExpressionDepth:
            return SQLITE_LIMIT_EXPR_DEPTH;
        case ConnectionLimit::TriggerDepth:
            return SQLITE_LIMIT_TRIGGER_DEPTH;
    }
    // SQLite changes nothing for a negative limit id.
    return -1;
}

// Shared by exec() and the statements. The low byte of an extended code is its primary code:
// SQLITE_BUSY_SNAPSHOT is 517 (0x205), and 517 & 0xFF gives 5, SQLITE_BUSY, so it is reported as
// Busy.
StepFailure failureOf(int result) {
    if (result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE) return StepFailure::None;
    switch (result & 0xFF) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return StepFailure::Damage;
        case SQLITE_INTERRUPT:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return StepFailure::Busy;
        case SQLITE_TOOBIG:
            return StepFailure::TooBig;
        default:
            return StepFailure::Other;
    }
}

sqlite3_file* mainFile(sqlite3* db) {
    sqlite3_file* file = nullptr;
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK) return nullptr;
    // A file object without methods is not open and must not be called through.
    return file && file->pMethods ? file : nullptr;
}

}  // namespace

// Connection

Connection::~Connection() {
    close();
}

// Closes the previous file first, so a failed opening leaves the object closed, not on the old
// file.
bool Connection::open(const QString& fileName, OpenMode mode) {
    close();
    if (fileName.isEmpty()) return false;
    // A connection is used by one thread at a time, so SQLite's own locking of each call is saved.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
        case OpenMode::ReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
        case OpenMode::ReadWrite:
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case OpenMode::Create:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
    }
    // SQLite takes file names as UTF-8 on every system.
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(fileName.toUtf8().constData(), &db, flags, nullptr);
    if (result != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and the detailed text lives
        // in it. It must be read before the handle is closed; without a handle only the code's
        // general text is left.
        const QString error = db ? sqliteText(sqlite3_errmsg(db)) : sqliteText(sqlite3_errstr(result));
        qWarning().noquote() << "SQLite: cannot open" << fileName << "-" << error;
        sqlite3_close(db);
        closeError_ = error;
        return false;
    }
    // Extended codes keep the detailed cause, which is why comparisons with a primary code in this
    // code mask with 0xFF first.
    sqlite3_extended_result_codes(db, 1);
    db_ = db;
    fileNameForLog_ = fileName;
    return true;
}

bool Connection::close() {
    if (!db_) return true;
    // With statements or backups still unfinished, sqlite3_close_v2() succeeds and SQLite frees
    // the handle once the last of them ends.
    const int result = sqlite3_close_v2(db_);
    closeError_ = result == SQLITE_OK ? QString() : sqliteText(sqlite3_errstr(result));
    if (result != SQLITE_OK) qWarning().noquote() << "SQLite: closing" << fileNameForLog_ << "-" << closeError_;
    // Dropped whatever the result, so isOpen() is false after each close.
    db_ = nullptr;
    // SQLite forgets the hooks with the handle; a new opening starts without them.
    busyHandler_ = nullptr;
    rowChangeHook_ = nullptr;
    rollbackHook_ = nullptr;
    return result == SQLITE_OK;
}

bool Connection::exec(const QString& sql) {
    if (!db_) return false;
    char* error = nullptr;
    const int result = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
    execResult_ = result;
    // An interruption is asked for through interrupt(), so it is not logged, yet it still returns
    // false and execFailure() gives Busy.
    if (result != SQLITE_OK && (result & 0xFF) != SQLITE_INTERRUPT)
        qWarning().noquote() << "SQLite:" << sqliteText(error ? error : sqlite3_errstr(result)) << "in" << sql << "on"
                             << fileNameForLog_;
    // SQLite allocated the message, so SQLite must free it; null is allowed.
    sqlite3_free(error);
    return result == SQLITE_OK;
}

StepFailure Connection::execFailure() const {
    return failureOf(execResult_);
}

QString Connection::errorText() const {
    if (db_) return sqliteText(sqlite3_errmsg(db_));
    return closeError_.isEmpty() ? QStringLiteral("no database open") : closeError_;
}

bool Connection::inTransaction() const {
    // Autocommit is off from BEGIN until COMMIT or ROLLBACK, and comes back on when SQLite itself
    // rolls the transaction back.
    return db_ && !sqlite3_get_autocommit(db_);
}

bool Connection::setFlag(ConnectionFlag flag, bool on) {
    if (!db_) return false;
    const int value = on ? 1 : 0;
    // Starts as neither 0 nor 1, so a value SQLite did not fill in cannot pass as confirmation.
    int now = -1;
    return sqlite3_db_config(db_, flagOption(flag), value, &now) == SQLITE_OK && now == value;
}

void Connection::setLimit(ConnectionLimit limit, int value) {
    // A negative value leaves the limit as it was, and one above SQLite's built-in maximum is cut
    // to that maximum.
    if (db_) sqlite3_limit(db_, limitId(limit), value);
}

void Connection::setBusyTimeout(int milliseconds) {
    // SQLite keeps one busy handler per connection, so this timeout and setBusyHandler() replace
    // each other; the later call wins.
    if (db_) sqlite3_busy_timeout(db_, milliseconds);
}

void Connection::interrupt() {
    // The connection must stay open until this call returns, also when it comes from another
    // thread.
    if (db_) sqlite3_interrupt(db_);
}

void Connection::setBusyHandler(std::function<bool(int attempts)> handler) {
    busyHandler_ = std::move(handler);
    if (!db_) return;
    // Calling an empty std::function would throw, so an empty handler is unregistered from SQLite
    // instead.
    if (!busyHandler_) {
        sqlite3_busy_handler(db_, nullptr, nullptr);
        return;
    }
    // SQLite keeps this object's address, not the function, so the object must stay in place while
    // the handle is open; copying is disabled.
    sqlite3_busy_handler(
        db_, [](void* self, int attempts) { return static_cast<Connection*>(self)->busyHandler_(attempts) ? 1 : 0; },
        this);
}

// The hook runs in the middle of the writing statement, so it must not run SQL on this connection.
void Connection::setRowChangeHook(std::function<void(const char* table, std::int64_t rowid)> hook) {
    rowChangeHook_ = std::move(hook);
    if (!db_) return;
    if (!rowChangeHook_) {
        sqlite3_update_hook(db_, nullptr, nullptr);
        return;
    }
    sqlite3_update_hook(
        db_,
        [](void* self, int, const char*, const char* table, sqlite3_int64 rowid) {
            static_cast<Connection*>(self)->rowChangeHook_(table, rowid);
        },
        this);
}

void Connection::setRollbackHook(std::function<void()> hook) {
    rollbackHook_ = std::move(hook);
    if (!db_) return;
    if (!rollbackHook_) {
        sqlite3_rollback_hook(db_, nullptr, nullptr);
        return;
    }
    sqlite3_rollback_hook(
        db_, [](void* self) { static_cast<Connection*>(self)->rollbackHook_(); }, this);
}

std::int64_t Connection::totalChanges() const {
    // Rows changed by triggers and foreign key actions count too. Database compares two readings:
    // a rise of exactly 1 is one condition for treating a change as a single row.
    return db_ ? sqlite3_total_changes64(db_) : 0;
}

void Connection::sleep(int milliseconds) {
    sqlite3_sleep(milliseconds);
}

bool Connection::isKeyword(const QByteArray& word) {
    return sqlite3_keyword_check(word.constData(), static_cast<int>(word.size())) != 0;
}

QString Connection::fileName() const {
    const char* file = db_ ? sqlite3_db_filename(db_, "main") : nullptr;
    return file ? QString::fromUtf8(file) : QString();
}

std::int64_t Connection::lastInsertRowid() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

bool Connection::mainFileSize(std::int64_t& bytes) {
    sqlite3_file* file = mainFile(db_);
    sqlite3_int64 size = 0;
    // The caller's variable is written only on success.
    if (!file || file->pMethods->xFileSize(file, &size) != SQLITE_OK) return false;
    bytes = size;
    return true;
}

bool Connection::readMainFile(char* data, int bytes, std::int64_t offset) {
    sqlite3_file* file = mainFile(db_);
    // A read past the end of the file is a short read, which SQLite reports as an error, so a
    // partly filled buffer gives false.
    return file && file->pMethods->xRead(file, data, bytes, offset) == SQLITE_OK;
}

// Statement

Statement::Statement(Connection& connection, const QString& sql) {
    sqlite3* db = connection.handle();
    if (!db) return;
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    lastResult_ = sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt_, &tail);
    if (lastResult_ != SQLITE_OK) {
        qWarning().noquote() << "SQLite:" << sqliteText(sqlite3_errmsg(db)) << "in" << sql;
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return;
    }
    // One statement only: anything after it would be silently ignored.
    const QByteArray rest = tail ? QByteArray(tail, text.constData() + text.size() - tail).trimmed() : QByteArray();
    if (!rest.isEmpty() && rest != ";") {
        qWarning().noquote() << "SQLite: more than one statement in" << sql;
        lastResult_ = SQLITE_MISUSE;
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
    // sqlite3_reset() keeps the bindings, so without this the next user of a cached statement
    // could run with old values.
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
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed
        // at the end of this branch.
        result = sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    } else if (const QByteArray* bytes = std::get_if<QByteArray>(&value)) {
        // Binding a blob through a null pointer would give NULL; a zero-length zeroblob keeps an
        // empty value an empty blob.
        result = bytes->isEmpty() ? sqlite3_bind_zeroblob(stmt_, index, 0)
                                  : sqlite3_bind_blob(stmt_, index, bytes->constData(), static_cast<int>(bytes->size()),
                                                      SQLITE_TRANSIENT);
    }
    if (result != SQLITE_OK)
        qWarning().noquote() << "SQLite: binding parameter" << index << "-" << sqliteText(sqlite3_errstr(result))
                             << "in" << sqliteText(sqlite3_sql(stmt_));
    return result == SQLITE_OK;
}

// values[0] goes to parameter 1. It stops at the first failure, leaving earlier values bound; a
// value beyond the last parameter is such a failure.
bool Statement::bindAll(const SqlValues& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!bind(static_cast<int>(i) + 1, values[i])) return false;
    return true;
}

// False means finished or failed, so a loop over rows should check done() afterwards. Another step
// after the end runs the statement again.
bool Statement::step() {
    if (!stmt_) return false;
    lastResult_ = sqlite3_step(stmt_);
    if (lastResult_ == SQLITE_ROW) return true;
    // An interruption is the program's own request, no failure to keep.
    if (lastResult_ != SQLITE_DONE && (lastResult_ & 0xFF) != SQLITE_INTERRUPT) {
        sqlite3* db = sqlite3_db_handle(stmt_);
        qWarning().noquote() << "SQLite:" << sqliteText(sqlite3_errmsg(db)) << "in" << sqliteText(sqlite3_sql(stmt_))
                             << "on" << sqliteText(sqlite3_db_filename(db, "main"));
    }
    return false;
}

bool Statement::done() const {
    return lastResult_ == SQLITE_DONE;
}

StepFailure Statement::failure() const {
    return failureOf(lastResult_);
}

bool Statement::run() {
    // Rows are stepped over and dropped.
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
    // The text must be fetched before its length, since fetching it may convert the value to
    // UTF-8. Passing the length keeps text that contains a zero byte whole.
    return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column));
}

// Copies nothing: the view points into memory owned by SQLite, so the statement must outlive it.
std::string_view Statement::utf8Text(int column) const {
    if (!stmt_) return {};
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!bytes) return {};
    return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

int Statement::intValue(int column) const {
    // NULL reads as 0, so isNull() is needed to tell them apart. Larger integers keep only their
    // low 32 bits.
    return stmt_ ? sqlite3_column_int(stmt_, column) : 0;
}

std::int64_t Statement::int64Value(int column) const {
    return stmt_ ? sqlite3_column_int64(stmt_, column) : 0;
}

// OnlineBackup

OnlineBackup::OnlineBackup(Connection& target, Connection& source) {
    if (!target.handle() || !source.handle()) {
        error_ = QStringLiteral("no database open");
        return;
    }
    backup_ = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    if (!backup_) {
        // SQLite stores a failed start in the target connection, not in the source.
        error_ = target.errorText();
        qWarning().noquote() << "SQLite: backup of" << source.fileName() << "to" << target.fileName() << "-" << error_;
    }
}

OnlineBackup::~OnlineBackup() {
    if (backup_) sqlite3_backup_finish(backup_);
}

// Copies up to the given number of pages, or all that remain when it is negative. After Busy the
// same step may be tried again later; after Failed the copy cannot go on.
OnlineBackup::Step OnlineBackup::step(int pages) {
    if (!backup_) return Step::Failed;
    const int result = sqlite3_backup_step(backup_, pages);
    if (result == SQLITE_DONE) return Step::Done;
    if (result == SQLITE_OK) return Step::More;
    if ((result & 0xFF) == SQLITE_BUSY || (result & 0xFF) == SQLITE_LOCKED) return Step::Busy;
    error_ = sqliteText(sqlite3_errstr(result));
    qWarning().noquote() << "SQLite: backup step -" << error_;
    return Step::Failed;
}

std::int64_t OnlineBackup::pageCount() const {
    // Updated by step(), so it means nothing before the first one. With 1000 pages and 250
    // remaining, 750 are copied.
    return backup_ ? sqlite3_backup_pagecount(backup_) : 0;
}

std::int64_t OnlineBackup::remaining() const {
    return backup_ ? sqlite3_backup_remaining(backup_) : 0;
}

bool OnlineBackup::finish() {
    if (!backup_) return false;
    // Ending early without an error also gives SQLITE_OK and rolls the target back, so only
    // Step::Done shows that the copy is complete.
    const int result = sqlite3_backup_finish(backup_);
    // Keeps the destructor from finishing the same backup twice.
    backup_ = nullptr;
    if (result == SQLITE_OK) return true;
    error_ = sqliteText(sqlite3_errstr(result));
    qWarning().noquote() << "SQLite: backup finish -" << error_;
    return false;
}

}  // namespace qarn
