#pragma once

#include "datastore/Database.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace qarn {

// Builds indexes that only speed queries up, behind the working program: on a worker thread of low
// priority, over a read-write connection of its own, once the program's writes have paused. A read
// or write of the program that finds the file locked by it makes it let go at once (the unfinished
// index is rolled back) and start again once writes have paused. Queries give the same answers
// without these indexes, only slower, so no query waits for one.
class IdleIndexBuild : public QObject {
    Q_OBJECT
public:
    // The database must outlive this object.
    explicit IdleIndexBuild(Database& database, QObject* parent = nullptr);
    // Stops a build that still runs and waits for its thread.
    ~IdleIndexBuild() override;
    IdleIndexBuild(const IdleIndexBuild&) = delete;
    IdleIndexBuild& operator=(const IdleIndexBuild&) = delete;

    // Starts running the statements ("CREATE INDEX IF NOT EXISTS ..."), one after another, on the file
    // open on the database. False when the database is not open or a build is running already.
    bool start(const QStringList& statements);
    bool isRunning() const;

Q_SIGNALS:
    // Once per start, in the thread of this object: whether every statement ran.
    void finished(bool built);

private:
    struct Worker;
    void deliver(bool built);

    Database& database_;
    std::shared_ptr<Worker> worker_;
};

}  // namespace qarn
