#pragma once

#include "datastore/Database.h"
#include "datastore/TableCursor.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace qarn::test {

// Results of background work come back through the event loop, which needs an application; the
// test program may have none of its own.
class Application {
public:
    Application() {
        if (!QCoreApplication::instance()) application_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }

private:
    int argc_ = 1;
    char name_[5] = "test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> application_;
};

// A fresh database file in its own temporary folder.
class DatabaseFile {
public:
    DatabaseFile();
    QString path() const { return path_; }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString path_;
};

// First column of the first row of `sql`, run on its own connection, so that what the file holds
// is seen apart from the code under test; "<null>" for NULL, "<none>" without a row, "<error>" on failure.
QString rawValue(const QString& path, const QString& sql);
// Runs `sql` on its own connection; true when every statement succeeded.
bool rawExec(const QString& path, const QString& sql);

QByteArray fileBytes(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// Lets the connection run triggers, which the program's connections never do: for tests whose
// trigger makes a write fail or adds rows.
bool allowTriggers(Database& database);

// Creates `table` with the given column declarations and rows (SQL value lists).
bool makeTable(Database& database, const QString& table, const QString& columns, const QStringList& rows);

}  // namespace qarn::test
