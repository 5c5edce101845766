/*
 * Creates a randomly named database on a running PostgreSQL cluster and drops it on destruction.
 * The constructor reads the cluster's connection string from a file, and every administrative
 * statement goes over a short-lived connection made with that string, not to the new database
 * itself. name_ is set only once creation has succeeded, so it serves both as the ready flag and
 * as the sign that there is something to drop.
 */
#include "support/ServerDatabase.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace qarn::test {

namespace {

QString clusterConnectionString(QString& error) {
    QFile info(QStringLiteral(QARN_PG_CONNINFO_FILE));
    if (!info.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no test cluster: run through CTest, whose pg_cluster fixture starts one (%1)")
                    .arg(info.fileName());
        return {};
    }
    return QString::fromUtf8(info.readAll()).trimmed();
}

// From "host=/tmp port=5433", the key port gives "5433"; a missing key gives an empty string. The
// key must start the string or follow white space, so it cannot match the tail of a longer key,
// and a value ends at the next white space.
QString valueOf(const QString& connectionString, const QString& key) {
    const QRegularExpression pattern(QStringLiteral("(?:^|\\s)%1=(\\S+)").arg(key));
    return pattern.match(connectionString).captured(1);
}

}  // namespace

ServerDatabase::ServerDatabase() {
    clusterConnectionString_ = clusterConnectionString(error_);
    if (clusterConnectionString_.isEmpty()) return;
    PgConnection admin;
    if (!admin.open(clusterConnectionString_)) {
        error_ = admin.lastError();
        return;
    }
    // The number is padded to 16 lowercase hex digits, so 255 would give t_00000000000000ff.
    // Lowercase needs no quoting in SQL and equals the datname that setCutOff compares with.
    const QString name = QStringLiteral("t_%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    // The name is made here from hex digits only.
    if (!admin.run(QStringLiteral("CREATE DATABASE %1").arg(name).toUtf8().constData())) {
        error_ = admin.lastError();
        return;
    }
    name_ = name;
}

ServerDatabase::~ServerDatabase() {
    if (name_.isEmpty()) return;
    PgConnection admin;
    // FORCE ends connections a test left open, which would otherwise block the drop.
    if (admin.open(clusterConnectionString_))
        admin.run(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name_).toUtf8().constData());
}

QString ServerDatabase::connectionString() const {
    QString result = clusterConnectionString_;
    // This swaps an existing dbname entry and adds none, so the cluster's string has to contain
    // one.
    result.replace(QRegularExpression(QStringLiteral("dbname=\\S+")), QStringLiteral("dbname=") + name_);
    return result;
}

ServerAddress ServerDatabase::address() const {
    ServerAddress address;
    address.host = valueOf(clusterConnectionString_, QStringLiteral("host"));
    address.port = valueOf(clusterConnectionString_, QStringLiteral("port")).toInt();
    address.user = valueOf(clusterConnectionString_, QStringLiteral("user"));
    address.database = name_;
    return address;
}

std::unique_ptr<PgConnection> ServerDatabase::connect() const {
    auto connection = std::make_unique<PgConnection>();
    // The result of open is not passed on: the pointer is non-null even when connecting failed,
    // for instance during a cut-off.
    connection->open(connectionString());
    return connection;
}

bool ServerDatabase::setCutOff(bool cutOff) {
    PgConnection admin;
    // The name is made here from hex digits only.
    const QByteArray allow = QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
                                 .arg(name_, cutOff ? QStringLiteral("false") : QStringLiteral("true"))
                                 .toUtf8();
    // Each connection is waited for until it is gone, so that its next statement fails.
    const bool done = admin.open(clusterConnectionString_) && admin.run(allow.constData()) &&
                      (!cutOff || admin.run("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                            "WHERE datname = $1",
                                            PgParams().add(name_)));
    if (!done) error_ = admin.lastError();
    return done;
}

}  // namespace qarn::test
