/*
 * Runs statements on a PostgreSQL server through libpq, with values bound as text and answers held
 * in results that free themselves. The connection remembers how it was opened, so exec() can
 * replace a broken session before it sends a statement. PgWriteTransaction sets inWrite_ on the
 * connection to switch that off until COMMIT or ROLLBACK. When COMMIT gets no answer, the
 * transaction id read after BEGIN is looked up with pg_xact_status on a new session. Ids that stay
 * undecided wait in unknownCommits_ until settleUnknownCommits() asks again.
 */
#include "server/PgConnection.h"

#include "server/Libpq.h"
#include "server/UnknownCommitsFile.h"

#include <QDateTime>
#include <QDebug>
#include <QThread>

#include <algorithm>

namespace qarn {

namespace {

// Only reached once a connection was made, so the library is loaded.
const Libpq& pq() {
    return *libpq();
}

QString connectionError(PGconn* connection) {
    if (!connection) return libpq() ? QStringLiteral("out of memory") : QStringLiteral("libpq cannot be loaded");
    return QString::fromUtf8(pq().PQerrorMessage(connection)).trimmed();
}

// How often a save whose COMMIT lost its answer asks while the server is unreachable.
constexpr int commitLookupPauseMs = 250;

// How a transaction ended, as the server reports it: "committed", "aborted", "in progress", or
// empty when it could not be asked (or no longer knows, for a very old one).
QString transactionStatus(PgConnection& connection, const QByteArray& transactionId) {
    // A NULL status reads as empty text, as does a failed statement, so the caller must check
    // isOpen() to tell a forgotten id from a lost server.
    const PgResult status =
        connection.exec("SELECT pg_xact_status($1::xid8)", PgParams().add(QString::fromUtf8(transactionId)));
    return status.ok() ? status.text(0, 0) : QString();
}

}  // namespace

PgParams& PgParams::add(const QString& text) {
    values_.emplace_back(text.toUtf8());
    return *this;
}

PgParams& PgParams::add(std::int64_t number) {
    values_.emplace_back(QByteArray::number(static_cast<qlonglong>(number)));
    return *this;
}

PgParams& PgParams::addNull() {
    values_.emplace_back(std::nullopt);
    return *this;
}

// The pointers lead into values_, so the parameters must stay alive and unchanged until libpq has
// sent them. A null pointer means SQL NULL, while an empty text still gives a pointer to its
// terminating zero.
std::vector<const char*> PgParams::pointers() const {
    std::vector<const char*> result;
    result.reserve(values_.size());
    for (const auto& value : values_) result.push_back(value ? value->constData() : nullptr);
    return result;
}

void PgResult::Free::operator()(pg_result* result) const {
    pq().PQclear(result);
}

PgResult::PgResult(pg_result* result) : result_(result) {}

bool PgResult::ok() const {
    if (!result_) return false;
    const ExecStatusType status = pq().PQresultStatus(result_.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

bool PgResult::copyInStarted() const {
    return result_ && pq().PQresultStatus(result_.get()) == PGRES_COPY_IN;
}

int PgResult::rows() const {
    return result_ ? pq().PQntuples(result_.get()) : 0;
}

QString PgResult::text(int row, int column) const {
    // A row past the end gives an empty text, so row 0 may be read without asking rows() first.
    // SQL NULL also reads as empty; isNull() tells it from a stored empty text.
    if (!result_ || row >= rows()) return {};
    return QString::fromUtf8(pq().PQgetvalue(result_.get(), row, column),
                             pq().PQgetlength(result_.get(), row, column));
}

std::string_view PgResult::bytes(int row, int column) const {
    if (!result_ || row >= rows()) return {};
    return std::string_view(pq().PQgetvalue(result_.get(), row, column),
                            static_cast<std::size_t>(pq().PQgetlength(result_.get(), row, column)));
}

std::int64_t PgResult::number(int row, int column) const {
    if (!result_ || row >= rows()) return 0;
    return QByteArray(pq().PQgetvalue(result_.get(), row, column)).toLongLong();
}

bool PgResult::isNull(int row, int column) const {
    return !result_ || row >= rows() || pq().PQgetisnull(result_.get(), row, column);
}

int PgResult::affectedRows() const {
    return result_ ? QByteArray(pq().PQcmdTuples(result_.get())).toInt() : 0;
}

QByteArray PgResult::commandTag() const {
    return result_ ? QByteArray(pq().PQcmdStatus(result_.get())) : QByteArray();
}

QByteArray PgResult::sqlState() const {
    if (!result_) return {};
    const char* state = pq().PQresultErrorField(result_.get(), PG_DIAG_SQLSTATE);
    return state ? QByteArray(state) : QByteArray();
}

QString PgResult::error() const {
    return result_ ? QString::fromUtf8(pq().PQresultErrorMessage(result_.get())).trimmed() : QString();
}

void PgConnection::Finish::operator()(pg_conn* connection) const {
    pq().PQfinish(connection);
}

PgConnection::~PgConnection() = default;

bool PgConnection::open(const ServerAddress& address) {
    // Just one of address_ and connectionString_ is kept, because duplicate() and reconnect()
    // choose the way to open by which one is set.
    address_ = address;
    connectionString_.clear();
    const QByteArray host = address.host.toUtf8();
    const QByteArray port = QByteArray::number(address.port);
    const QByteArray database = address.database.toUtf8();
    const QByteArray user = address.user.toUtf8();
    const QByteArray sslMode = address.sslMode.toUtf8();
    const QByteArray password = address.password.toUtf8();
    std::vector<const char*> keys{"host", "port", "dbname", "user", "sslmode", "application_name", "connect_timeout"};
    std::vector<const char*> values{host.constData(),   port.constData(), database.constData(), user.constData(),
                                    sslMode.constData(), "qarn",          "5"};
    if (!address.password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    connection_.reset(libpq() ? pq().PQconnectdbParams(keys.data(), values.data(), 0) : nullptr);
    return finishOpening();
}

bool PgConnection::open(const QString& connectionString) {
    address_.reset();
    connectionString_ = connectionString;
    connection_.reset(libpq() ? pq().PQconnectdb(connectionString.toUtf8().constData()) : nullptr);
    return finishOpening();
}

bool PgConnection::finishOpening() {
    // Both this answer and the error text below come from the failed connection, so they are read
    // before it is released.
    neededPassword_ = connection_ && pq().PQconnectionNeedsPassword(connection_.get());
    if (connection_ && pq().PQstatus(connection_.get()) == CONNECTION_OK) {
        lastError_.clear();
        // Dates and texts come back in the same form whatever the server's defaults are.
        run("SET client_encoding = 'UTF8'");
        return true;
    }
    lastError_ = connectionError(connection_.get());
    qWarning().noquote() << "PostgreSQL connection failed:" << lastError_;
    connection_.reset();
    return false;
}

void PgConnection::close() {
    connection_.reset();
}

bool PgConnection::isOpen() const {
    return connection_ && pq().PQstatus(connection_.get()) == CONNECTION_OK;
}

// PQexec is called directly because exec() could open a new session first and would overwrite
// lastError(), which callers still report. A null probe counts as no answer.
bool PgConnection::stillAnswers() {
    if (!isOpen()) return false;
    // An empty statement: any answer, even an error, comes from the server.
    PGresult* probe = pq().PQexec(connection_.get(), "");
    const bool answered =
        pq().PQresultStatus(probe) == PGRES_EMPTY_QUERY || pq().PQresultErrorField(probe, PG_DIAG_SQLSTATE) != nullptr;
    pq().PQclear(probe);
    // A server that is shutting down can send an error and then close, so an answer alone does not
    // prove that the connection still works.
    if (answered && isOpen()) return true;
    close();
    return false;
}

std::unique_ptr<PgConnection> PgConnection::duplicate() const {
    auto other = std::make_unique<PgConnection>();
    // Only the way to connect is passed on; the reconnect rule, the lookup time and the unknown
    // commits start at their defaults in the new object.
    if (address_) {
        other->open(*address_);
    } else if (!connectionString_.isEmpty()) {
        other->open(connectionString_);
    }
    return other;
}

bool PgConnection::reconnect() {
    const bool opened = address_ ? open(*address_) : !connectionString_.isEmpty() && open(connectionString_);
    if (opened) reconnected_ = true;
    return opened;
}

void PgConnection::reconnectIfBroken() {
    // An open transaction ends with its session, so a new session would run the rest of a write
    // outside that transaction. Inside a write the statement is left to fail instead.
    if (inWrite_ || !reconnectsByItself_ || (!address_ && connectionString_.isEmpty())) return;
    if (isOpen()) {
        // An idle connection has nothing to read unless its server went away meanwhile (it says so
        // and closes, as when stopped or restarted). Reading that now lets a new connection take the
        // statement, instead of the statement failing on the old one. PQconsumeInput never waits;
        // the second round sees the end that follows the server's notice.
        for (int round = 0; round < 2 && isOpen(); ++round) pq().PQconsumeInput(connection_.get());
        if (isOpen()) return;
        qWarning().noquote() << "the server closed the idle connection:" << connectionError(connection_.get());
        lastReconnectMs_ = 0;
    }
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    // After an attempt at 5000 ms, a statement at 5400 ms makes no new one and a statement at 6000
    // ms does, so a burst of statements does not start a connection attempt for each.
    if (now - lastReconnectMs_ < 1000) return;
    lastReconnectMs_ = now;
    reconnect();
}

PgResult PgConnection::exec(const char* sql, const PgParams& params) {
    reconnectIfBroken();
    // Set first so that the return without a connection also counts as a failure. After a success
    // lastError_ keeps its old text.
    lastStatementFailed_ = true;
    if (!connection_) {
        lastError_ = QStringLiteral("no connection to the server");
        return PgResult();
    }
    const std::vector<const char*> values = params.pointers();
    PgResult result(pq().PQexecParams(connection_.get(), sql, params.count(), nullptr, values.data(), nullptr, nullptr, 0));
    lastStatementFailed_ = !result.ok();
    if (!result.ok()) {
        lastError_ = result.error().isEmpty() ? connectionError(connection_.get()) : result.error();
        qWarning().noquote() << "PostgreSQL statement failed:" << lastError_;
    }
    return result;
}

bool PgConnection::run(const char* sql, const PgParams& params) {
    return exec(sql, params).ok();
}

bool PgConnection::copyIn(const char* copySql, const std::function<bool(QByteArray& chunk)>& next) {
    if (!connection_) return false;
    PgResult started(pq().PQexec(connection_.get(), copySql));
    if (!started.copyInStarted()) {
        lastError_ = started.error().isEmpty() ? connectionError(connection_.get()) : started.error();
        qWarning().noquote() << "PostgreSQL COPY failed:" << lastError_;
        return false;
    }
    QByteArray chunk;
    bool sent = true;
    // A chunk is sent only when next returns true, so the last rows must come with true and the
    // false after them. Chunks may be cut anywhere, even inside a row.
    while (sent && next(chunk)) {
        sent = pq().PQputCopyData(connection_.get(), chunk.constData(), static_cast<int>(chunk.size())) == 1;
        chunk.clear();
    }
    // A message instead of null makes the server fail the COPY, so rows already sent are not kept.
    pq().PQputCopyEnd(connection_.get(), sent ? nullptr : "the rows could not be sent");
    bool ok = sent;
    // libpq takes no further command until PQgetResult has returned null, so results are read to
    // the end even after a failure.
    while (PGresult* raw = pq().PQgetResult(connection_.get())) {
        PgResult finished(raw);
        if (!finished.ok()) {
            ok = false;
            lastError_ = finished.error();
        }
    }
    if (!ok) qWarning().noquote() << "PostgreSQL COPY failed:" << lastError_;
    return ok;
}

int PgConnection::socket() const {
    return connection_ ? pq().PQsocket(connection_.get()) : -1;
}

std::vector<bool> PgConnection::settleUnknownCommits() {
    std::vector<bool> settled;
    // Not asked during a write, where a failing lookup would abort the open transaction.
    if (unknownCommits_.empty() || inWrite_) return settled;
    reconnectIfBroken();
    if (!isOpen()) return settled;
    // The lookups can overwrite lastError_, which may still describe the caller's own failure.
    const QString keptError = lastError_;
    std::vector<QByteArray> stillUnknown;
    for (const QByteArray& transactionId : unknownCommits_) {
        const QString state = transactionStatus(*this, transactionId);
        if (state == QLatin1String("committed") || state == QLatin1String("aborted")) {
            qWarning().noquote() << "transaction" << transactionId << "of unknown outcome was"
                                 << (state == QLatin1String("committed") ? "committed" : "rolled back");
            settled.push_back(state == QLatin1String("committed"));
        } else if (state.isEmpty() && isOpen()) {
            // The server no longer keeps its status (or the id is not one it knows): it stays unknown.
            qWarning().noquote() << "the server cannot tell how transaction" << transactionId << "ended:" << lastError_;
        } else {
            // Still in progress, or the connection broke while asking, so the id waits for the
            // next call. Of three ids, one committed, one in progress and one the server cannot
            // tell, settled gets a single true and only the second id is kept.
            stillUnknown.push_back(transactionId);
        }
    }
    const bool changed = stillUnknown.size() != unknownCommits_.size();
    unknownCommits_ = std::move(stillUnknown);
    if (changed) saveUnknownCommits();
    lastError_ = keptError;
    return settled;
}

QString PgConnection::serverIdentity() const {
    // An identity made from an address leaves out the user and password, so ids in the file still
    // match when another user connects to the same database.
    if (address_) return QStringLiteral("%1:%2/%3").arg(address_->host).arg(address_->port).arg(address_->database);
    return connectionString_;
}

void PgConnection::keepUnknownCommitsIn(const QString& file) {
    // Call this after open(), since the identity is empty before that. Ids already in memory are
    // kept and not added twice, then the merged list is written back.
    unknownCommitsFile_ = file;
    for (QByteArray& id : readUnknownCommits(file, serverIdentity()))
        if (std::find(unknownCommits_.begin(), unknownCommits_.end(), id) == unknownCommits_.end())
            unknownCommits_.push_back(std::move(id));
    saveUnknownCommits();
}

void PgConnection::saveUnknownCommits() {
    if (!unknownCommitsFile_.isEmpty()) writeUnknownCommits(unknownCommitsFile_, serverIdentity(), unknownCommits_);
}

std::vector<QString> PgConnection::takeNotifications() {
    std::vector<QString> channels;
    if (!connection_) return channels;
    // PQnotifies only hands out what libpq has already read, so the socket is read first. A
    // channel whose notification arrives twice is listed twice.
    pq().PQconsumeInput(connection_.get());
    while (PGnotify* notify = pq().PQnotifies(connection_.get())) {
        channels.push_back(QString::fromUtf8(notify->relname));
        pq().PQfreemem(notify);
    }
    return channels;
}

PgWriteTransaction::PgWriteTransaction(PgConnection& connection) : connection_(connection) {
    // The order matters: the old loss is cleared so that lastWriteLoss() speaks of this
    // transaction, the pause between attempts is cancelled, and the connection is reopened before
    // inWrite_ forbids it.
    connection_.writeLoss_ = WriteLoss::None;
    connection_.lastReconnectMs_ = 0;
    connection_.reconnectIfBroken();
    connection_.inWrite_ = true;
    started_ = connection_.run("BEGIN");
    if (!started_) {
        connection_.inWrite_ = false;
        if (!connection_.isOpen()) connection_.writeLoss_ = WriteLoss::NotStored;
        return;
    }
    // The lock lasts until the transaction ends, so a second writer waits here before it stamps
    // anything. pg_current_xact_id() assigns the id at once, so it is known before the answer to
    // COMMIT can be lost.
    const PgResult locked = connection_.exec("SELECT pg_advisory_xact_lock($1), pg_current_xact_id()::text",
                                             PgParams().add(writersLockKey));
    if (!locked.ok()) {
        connection_.run("ROLLBACK");
        connection_.inWrite_ = false;
        if (!connection_.isOpen()) connection_.writeLoss_ = WriteLoss::NotStored;
        // Makes commit() refuse and keeps the destructor from sending a second ROLLBACK.
        started_ = false;
        return;
    }
    transactionId_ = locked.text(0, 1).toUtf8();
}

PgWriteTransaction::~PgWriteTransaction() {
    // A ROLLBACK that succeeds leaves lastError_ alone, so the caller still finds why its
    // statement failed.
    if (started_ && !finished_) {
        connection_.run("ROLLBACK");
        // A broken connection's transaction is rolled back by the server.
        if (!connection_.isOpen()) connection_.writeLoss_ = WriteLoss::NotStored;
    }
    connection_.inWrite_ = false;
}

bool PgWriteTransaction::commit() {
    if (!started_ || finished_) return false;
    // Set before the statement goes out, so the destructor sends no ROLLBACK whatever COMMIT
    // answers.
    finished_ = true;
    // A transaction that failed earlier answers COMMIT with ROLLBACK.
    const PgResult result = connection_.exec("COMMIT");
    connection_.inWrite_ = false;
    if (result.ok()) return result.commandTag() == "COMMIT";
    // Only a server that still answers has refused the COMMIT (and rolled back); otherwise the
    // connection broke and the server alone knows the outcome.
    if (connection_.stillAnswers()) return false;
    qWarning().noquote() << "the connection broke during COMMIT of transaction" << transactionId_
                         << "; asking the server how it ended";
    return committedAfterLoss();
}

bool PgWriteTransaction::committedAfterLoss() {
    const QString lostError = connection_.lastError();
    // With the default 5000 ms and a pause of 250 ms this makes about twenty rounds at most; first
    // grants one lookup even when the time is 0.
    const std::int64_t deadline = QDateTime::currentMSecsSinceEpoch() + connection_.commitLookupMs_;
    for (bool first = true; first || QDateTime::currentMSecsSinceEpoch() < deadline; first = false) {
        if (!first) QThread::msleep(commitLookupPauseMs);
        if (!connection_.isOpen() && !connection_.reconnect()) continue;
        const QString state = transactionStatus(connection_, transactionId_);
        if (state == QLatin1String("committed")) {
            qWarning().noquote() << "transaction" << transactionId_ << "was committed";
            return true;
        }
        if (state == QLatin1String("aborted")) {
            qWarning().noquote() << "transaction" << transactionId_ << "was rolled back";
            connection_.writeLoss_ = WriteLoss::NotStored;
            // The lookups may have changed the error, so the one from COMMIT is put back for the
            // caller.
            connection_.lastError_ = lostError;
            return false;
        }
        // Still in progress: the server has not yet noticed the broken connection.
    }
    qWarning().noquote() << "the outcome of transaction" << transactionId_ << "is unknown; asked again later";
    // False does not mean rolled back here: the caller must ask lastWriteLoss(), and the data may
    // turn out to be stored when settleUnknownCommits() learns the outcome.
    connection_.writeLoss_ = WriteLoss::Unknown;
    connection_.unknownCommits_.push_back(transactionId_);
    connection_.saveUnknownCommits();
    connection_.lastError_ = lostError;
    return false;
}

}  // namespace qarn
