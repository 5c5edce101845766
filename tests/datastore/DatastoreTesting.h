#pragma once

#include "datastore/Database.h"
#include "datastore/TableCursor.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace qarn::test {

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

// Creates `table` with the given column declarations and rows (SQL value lists).
bool makeTable(Database& database, const QString& table, const QString& columns, const QStringList& rows);

}  // namespace qarn::test
