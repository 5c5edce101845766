#pragma once

#include "datastore/Database.h"

#include <QObject>
#include <QString>
#include <memory>

namespace qarn {

// What the windows show, once, when the check below finds the database damaged.
inline const QString damagedDatabaseMessage = QStringLiteral("数据库文件已损坏，请立即从备份还原。");

// The full PRAGMA quick_check of the open database, for a file that opened with only the
// structure check (larger than fullOpeningCheckBytes). It reads every page, most of a minute
// for a large file, so it runs after start-up on a worker thread of low priority, over a
// read-only connection of its own. A write that meanwhile finds the file locked by it makes it
// let go at once and start again once writes have paused. When it finds damage, the database
// refuses every further write (Database::markDamaged) before finished() is emitted.
class BackgroundIntegrityCheck : public QObject {
    Q_OBJECT
public:
    enum class Result {
        Intact,      // quick_check answered "ok"
        Damaged,     // quick_check found damage, or SQLite found the file corrupt
        NotChecked,  // the file could not be opened or read, or the check was stopped
    };
    Q_ENUM(Result)

    // The database must outlive this object.
    explicit BackgroundIntegrityCheck(Database& database, QObject* parent = nullptr);
    // Stops a check that still runs and waits for its thread.
    ~BackgroundIntegrityCheck() override;
    BackgroundIntegrityCheck(const BackgroundIntegrityCheck&) = delete;
    BackgroundIntegrityCheck& operator=(const BackgroundIntegrityCheck&) = delete;

    // Starts checking the file open on the database. False when the database is not open or
    // a check is running already.
    bool start();
    bool isRunning() const;

Q_SIGNALS:
    // Once per start, in the thread of this object.
    void finished(qarn::BackgroundIntegrityCheck::Result result);

private:
    struct Worker;
    void deliver(Result result);

    Database& database_;
    std::shared_ptr<Worker> worker_;
};

}  // namespace qarn
