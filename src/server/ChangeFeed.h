#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace qarn {

class PgConnection;
struct ServerAddress;

// The rows of each table written or deleted after a change number, and the last number seen.
struct ChangeSet {
    std::int64_t lastChange = 0;
    std::map<QString, std::vector<std::int64_t>> written;  // table -> ids, in change order
    std::map<QString, std::vector<std::int64_t>> deleted;
    bool empty() const { return written.empty() && deleted.empty(); }
    bool touches(const QString& table) const { return written.count(table) || deleted.count(table); }
};

// Reads every change after `lastChange`. Writers commit in the order of their change numbers (they
// hold the writers' lock), so nothing committed later can carry a smaller number.
std::optional<ChangeSet> readChangesSince(PgConnection& connection, std::int64_t lastChange);
// The newest change number on the server: taken before a program reads what it shows, it is where
// the program's catch-up starts.
std::optional<std::int64_t> latestChange(PgConnection& connection);
// Which database holds the records: a restore puts another one in their place, whose rows and
// change numbers do not follow on from what a workstation has seen, so the workstation reads
// everything again when this changes. Nullopt when the server cannot be read.
std::optional<QString> storeGeneration(PgConnection& connection);

// Watches the server for changes made by any workstation. A notification only wakes it; it then
// reads the changes after the last one it saw. After a lost connection it reconnects by itself and
// catches up the same way, so a notification missed in between loses nothing.
class ChangeWatcher : public QObject {
    Q_OBJECT
public:
    // Takes its own connection: LISTEN needs one that no transaction holds up.
    ChangeWatcher(std::unique_ptr<PgConnection> connection, std::int64_t lastChange, QObject* parent = nullptr);
    ~ChangeWatcher() override;

    std::int64_t lastChange() const { return lastChange_; }
    bool connected() const;
    // Reads the changes now (also what a notification starts).
    void catchUp();
    // Goes on from that change number (after the store read everything again).
    void restartFrom(std::int64_t lastChange) { lastChange_ = lastChange; }

Q_SIGNALS:
    void changed(const qarn::ChangeSet& changes);
    // The watch connection broke, or came back.
    void connectionChanged(bool connected);

private:
    void onReadable();
    void tryReconnect();
    bool listen();
    void lost();

    std::unique_ptr<PgConnection> connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer* reconnectTimer_ = nullptr;
    std::int64_t lastChange_ = 0;
};

}  // namespace qarn
