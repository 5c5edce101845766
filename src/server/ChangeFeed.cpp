/*
 * Reads from the server which rows were written or deleted after a change number, and watches for
 * more on a listening connection. A notification carries no data here: it wakes the watcher, which
 * queries for everything after lastChange_, advances that number and emits the changes. When the
 * connection breaks, a timer retries until LISTEN works again, and the same query then fills the
 * gap.
 */
#include "server/ChangeFeed.h"

#include "datastore/Schema.h"
#include "server/PgConnection.h"
#include "server/ServerSchema.h"

#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

namespace qarn {

namespace {

constexpr int reconnectMilliseconds = 1000;

// One query over every table: the written rows by their stamp, the deleted ones by their tombstone.
QByteArray changesQuery() {
    QStringList parts;
    // Each part gives table name, row id, change number and a deleted flag, in that order; the
    // reader picks them by position, and ORDER BY 3 sorts the whole union by change number.
    for (const TableSchema& table : programTables())
        parts << QStringLiteral("SELECT '%1'::text, id, change_seq, false FROM %1 WHERE change_seq > $1").arg(table.name);
    parts << QStringLiteral("SELECT table_name, row_id, change_seq, true FROM deleted_rows WHERE change_seq > $1");
    return (parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 3")).toUtf8();
}

}  // namespace

std::optional<ChangeSet> readChangesSince(PgConnection& connection, std::int64_t lastChange) {
    static const QByteArray query = changesQuery();
    const PgResult result = connection.exec(query.constData(), PgParams().add(lastChange));
    if (!result.ok()) return std::nullopt;
    ChangeSet changes;
    changes.lastChange = lastChange;
    for (int row = 0; row < result.rows(); ++row) {
        // PostgreSQL's text form of a true boolean is t, which here marks a tombstone.
        auto& ids = result.text(row, 3) == QLatin1String("t") ? changes.deleted : changes.written;
        ids[result.text(row, 0)].push_back(result.number(row, 1));
        changes.lastChange = std::max(changes.lastChange, result.number(row, 2));
    }
    return changes;
}

std::optional<std::int64_t> latestChange(PgConnection& connection) {
    // Under the writers' lock no transaction holds a number that is not yet committed.
    if (!connection.run("BEGIN")) return std::nullopt;
    // A sequence never used reports its start value with is_called false. Returning 0 then keeps
    // the first change, which takes that start value, above the number the caller starts from.
    const PgResult result = connection.exec(
        "SELECT pg_advisory_xact_lock($1), "
        "(SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM qarn_change_seq)",
        PgParams().add(writersLockKey));
    // Ends the transaction even when the query failed, and with it the advisory lock, which would
    // otherwise hold up the writers.
    connection.run("COMMIT");
    if (!result.ok()) return std::nullopt;
    // Column 0 is the lock call's empty result; the number is in column 1.
    return result.number(0, 1);
}

std::optional<QString> storeGeneration(PgConnection& connection) {
    // A restore swaps in a database made afresh, with an oid of its own.
    const PgResult result = connection.exec("SELECT oid::text FROM pg_database WHERE datname = current_database()");
    if (!result.ok() || result.rows() != 1) return std::nullopt;
    return result.text(0, 0);
}

ChangeWatcher::ChangeWatcher(std::unique_ptr<PgConnection> connection, std::int64_t lastChange, QObject* parent)
    : QObject(parent), connection_(std::move(connection)), lastChange_(lastChange) {
    reconnectTimer_ = new QTimer(this);
    reconnectTimer_->setInterval(reconnectMilliseconds);
    connect(reconnectTimer_, &QTimer::timeout, this, &ChangeWatcher::tryReconnect);
    // Its LISTEN lives in the session: a new connection is made here, where it listens again.
    connection_->reconnectOnlyWhenAsked();
    // A first LISTEN that fails is treated like a lost connection, so the timer goes on trying.
    if (!listen()) lost();
}

ChangeWatcher::~ChangeWatcher() = default;

bool ChangeWatcher::connected() const {
    // The notifier exists only after a successful LISTEN and is dropped in lost(), so it doubles
    // as the connected state.
    return notifier_ != nullptr;
}

bool ChangeWatcher::listen() {
    if (!connection_->isOpen() || !connection_->run("LISTEN qarn_changes")) return false;
    notifier_ = std::make_unique<QSocketNotifier>(connection_->socket(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ChangeWatcher::onReadable);
    return true;
}

void ChangeWatcher::lost() {
    notifier_.reset();
    // The running timer also marks the loss as already reported, so repeated calls emit the signal
    // once.
    if (!reconnectTimer_->isActive()) {
        reconnectTimer_->start();
        Q_EMIT connectionChanged(false);
    }
}

void ChangeWatcher::tryReconnect() {
    // When either step fails the timer keeps running and the next tick tries both again.
    if (!connection_->reconnect() || !listen()) return;
    reconnectTimer_->stop();
    Q_EMIT connectionChanged(true);
    // PostgreSQL keeps no notifications for a session that was not listening, so the changes made
    // meanwhile must be queried.
    catchUp();
}

void ChangeWatcher::onReadable() {
    connection_->takeNotifications();
    // A socket also becomes readable when the server closes it, so the connection is checked
    // before any query.
    if (!connection_->isOpen()) {
        lost();
        return;
    }
    catchUp();
}

void ChangeWatcher::catchUp() {
    if (!notifier_) return;
    const std::optional<ChangeSet> changes = readChangesSince(*connection_, lastChange_);
    // lastChange_ stays as it was after a failed read, so the next catch-up asks for the same
    // changes again.
    if (!changes) {
        if (!connection_->isOpen()) lost();
        return;
    }
    // Anything that arrived while reading is already covered.
    connection_->takeNotifications();
    if (changes->empty()) return;
    // Advanced before the signal, so a slot that calls catchUp() does not get these changes twice,
    // and one that calls restartFrom() is not overwritten.
    lastChange_ = changes->lastChange;
    Q_EMIT changed(*changes);
}

}  // namespace qarn
