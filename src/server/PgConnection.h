#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

namespace qarn {

// Where the clinic's server is and who connects; the password only when the user typed it (libpq
// reads ~/.pgpass or PGPASSFILE by itself).
struct ServerAddress {
    QString host;  // host name, IP address, or the folder of a Unix socket
    int port = 5432;
    QString database = QStringLiteral("qarn");
    QString user = QStringLiteral("qarn");
    QString sslMode = QStringLiteral("prefer");
    QString password;
    friend bool operator==(const ServerAddress&, const ServerAddress&) = default;
};

// The values of one statement, each sent as text in its own parameter; nullopt is SQL NULL.
class PgParams {
public:
    PgParams& add(const QString& text);
    PgParams& add(std::int64_t number);
    PgParams& add(int number) { return add(static_cast<std::int64_t>(number)); }
    PgParams& addNull();
    int count() const { return static_cast<int>(values_.size()); }
    std::vector<const char*> pointers() const;

private:
    std::vector<std::optional<QByteArray>> values_;
};

// One statement's answer; owns the libpq result.
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* result);
    bool ok() const;
    bool copyInStarted() const;
    int rows() const;
    QString text(int row, int column) const;
    // The value's UTF-8 bytes as the server sent them, valid while the result lives.
    std::string_view bytes(int row, int column) const;
    std::int64_t number(int row, int column) const;
    bool isNull(int row, int column) const;
    int affectedRows() const;
    // The command tag, for example "COMMIT" or "ROLLBACK".
    QByteArray commandTag() const;
    // The five-character SQLSTATE, empty when there is none.
    QByteArray sqlState() const;
    QString error() const;

private:
    struct Free {
        void operator()(pg_result* result) const;
    };
    std::unique_ptr<pg_result, Free> result_;
};

// The key every writing transaction locks, so that their change numbers commit in order.
inline constexpr std::int64_t writersLockKey = 0x71617266;  // "qarf"

// SQLSTATE of a unique-key collision.
inline constexpr char uniqueViolation[] = "23505";

// How the last write transaction ended when the connection broke during it: not stored (the
// server rolls back what a broken connection left open), or unknown when the connection broke
// during COMMIT and the server could not be asked afterwards.
enum class WriteLoss { None, NotStored, Unknown };

// One connection to the server through libpq. Statements bind every value as a parameter.
// Outside a write transaction a broken connection is opened again before the next statement (at
// most once a second); inside one never, so that no statement of a transaction runs outside it.
class PgConnection {
public:
    PgConnection() = default;
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;
    ~PgConnection();

    // False with the server's or libpq's own text in lastError().
    bool open(const ServerAddress& address);
    // Opens with a libpq connection string (the tests' private cluster).
    bool open(const QString& connectionString);
    void close();
    bool isOpen() const;
    // After a failed statement: whether the server still answers on this connection. A connection
    // whose server went away can still read as open until libpq reads again; one that does not
    // answer is closed, so that the next statement opens a new one.
    bool stillAnswers();
    // Another connection with the same parameters (open when the server answered).
    std::unique_ptr<PgConnection> duplicate() const;
    // Reconnects with the same parameters; false while the server stays unreachable.
    bool reconnect();
    // Whether a new connection replaced a broken one since the last call: what was read before the
    // break, or could not be read during it, is read again.
    bool takeReconnected() { return std::exchange(reconnected_, false); }
    // A connection whose session holds state (LISTEN) must not be replaced behind its owner's back:
    // after this, a statement on a broken connection fails, and only reconnect() opens a new one.
    void reconnectOnlyWhenAsked() { reconnectsByItself_ = false; }

    PgResult exec(const char* sql, const PgParams& params = {});
    // A statement whose result only matters as success.
    bool run(const char* sql, const PgParams& params = {});
    QString lastError() const { return lastError_; }
    // Whether the last statement failed (rather than found nothing).
    bool lastStatementFailed() const { return lastStatementFailed_; }
    // The last opening failed because the server wants a password and none was given (neither
    // typed nor in libpq's password file).
    bool neededPassword() const { return neededPassword_; }
    // Runs a COPY ... FROM STDIN, sending the chunks `next` gives until it returns false; data in
    // COPY's text form never reaches the SQL parser.
    bool copyIn(const char* copySql, const std::function<bool(QByteArray& chunk)>& next);
    // The socket to watch for notifications, -1 when closed.
    int socket() const;
    // Reads what arrived on the socket and returns the channels of the notifications received.
    std::vector<QString> takeNotifications();
    pg_conn* handle() const { return connection_.get(); }
    // Where the connection was opened to, when opened by address.
    const std::optional<ServerAddress>& address() const { return address_; }
    WriteLoss lastWriteLoss() const { return writeLoss_; }
    // Asks the server again how the transactions of unknown outcome ended, and gives the outcome
    // of each one it now knows (true: stored), each only once. Those ids live in memory only: a
    // program that ends before the server answers never learns the outcome.
    std::vector<bool> settleUnknownCommits();
    // How long a COMMIT that lost its answer keeps asking before its outcome is called unknown.
    void setCommitLookupTime(int milliseconds) { commitLookupMs_ = milliseconds; }
    // Keeps the transactions of unknown outcome in that file too, and takes up those a previous run
    // left there for the same server, so that their outcome is told even after a restart.
    void keepUnknownCommitsIn(const QString& file);

private:
    friend class PgWriteTransaction;
    void reconnectIfBroken();
    bool finishOpening();
    // Which server and database the connection was opened to, for the file of unknown commits.
    QString serverIdentity() const;
    void saveUnknownCommits();
    struct Finish {
        void operator()(pg_conn* connection) const;
    };
    std::unique_ptr<pg_conn, Finish> connection_;
    QString lastError_;
    bool neededPassword_ = false;
    std::optional<ServerAddress> address_;
    QString connectionString_;
    bool inWrite_ = false;
    WriteLoss writeLoss_ = WriteLoss::None;
    bool reconnectsByItself_ = true;
    bool reconnected_ = false;
    bool lastStatementFailed_ = false;
    std::int64_t lastReconnectMs_ = 0;
    int commitLookupMs_ = 5000;
    // Transactions whose COMMIT lost its answer and whose outcome could not be asked yet.
    std::vector<QByteArray> unknownCommits_;
    QString unknownCommitsFile_;
};

// Holds a transaction open; rolls back unless commit() succeeded. Takes the writers' lock first,
// so that transactions which stamp change numbers commit in the order of their numbers. A broken
// connection is opened again before BEGIN. When it breaks during COMMIT, the transaction's id is
// looked up on a new connection, so that commit() answers whether the data was stored.
class PgWriteTransaction {
public:
    explicit PgWriteTransaction(PgConnection& connection);
    ~PgWriteTransaction();
    bool started() const { return started_; }
    bool commit();

private:
    // After the connection broke during COMMIT: true when the server committed the transaction.
    bool committedAfterLoss();

    PgConnection& connection_;
    bool started_ = false;
    bool finished_ = false;
    QByteArray transactionId_;
};

}  // namespace qarn
