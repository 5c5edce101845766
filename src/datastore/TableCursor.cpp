/*
 * Walks and changes one table by record number, using a snapshot that holds the table's rowids but
 * none of its values. Reading a field queries the database again for the current rowid, so values
 * not yet saved by update() are not seen. A change goes through edit() or addNew(), then write()
 * for single columns, then update(), which sends them as one statement; mode_ enforces that order.
 * Snapshots are shared through Database and carry a change stamp, which decides whether one can be
 * reused or patched after a change or has to be read again.
 */
#include "datastore/TableCursor.h"

#include "datastore/Schema.h"

#include <algorithm>

namespace qarn {

namespace {

// Reads the columns and all rowids of a table; null when the table cannot be read.
std::shared_ptr<TableSnapshot> readSnapshot(Database& database, const QString& tableName) {
    auto snapshot = std::make_shared<TableSnapshot>();

    // A table that does not exist gives no rows here rather than an error, which is why an empty
    // column list below also counts as a failure.
    CachedStatement info =
        database.cachedStatement(QStringLiteral("SELECT name, pk FROM pragma_table_info(?) ORDER BY cid"));
    if (!info || !info->bind(1, tableName)) return nullptr;
    bool hasKey = false;
    while (info->step()) {
        snapshot->columns << info->text(0);
        hasKey = hasKey || info->intValue(1) != 0;
    }
    // The loop ends both at the last row and on an error; done() tells them apart, so a partly
    // read column list is not kept.
    const bool infoDone = info->done();
    if (!infoDone || snapshot->columns.isEmpty()) return nullptr;

    CachedStatement constraints =
        database.cachedStatement(QStringLiteral("SELECT (SELECT count(*) FROM pragma_index_list(?1) WHERE \"unique\"), "
                                                "(SELECT count(*) FROM pragma_foreign_key_list(?1))"));
    if (!constraints || !constraints->bind(1, tableName) || !constraints->step()) return nullptr;
    // Plain means that the table has no primary key, unique index or foreign key of its own.
    // Writing an INTEGER PRIMARY KEY column, for example, changes the rowid itself, so
    // refreshSnapshot patches only plain tables and reads others again.
    snapshot->plainRows = !hasKey && constraints->int64Value(0) == 0 && constraints->int64Value(1) == 0;

    // A table whose rowids are as many as the span from the smallest to the largest holds every
    // rowid in between: one run, found without reading a row (the count walks the smallest index).
    const QString table = sqlIdentifier(tableName);
    CachedStatement bounds = database.cachedStatement(
        QStringLiteral("SELECT (SELECT count(*) FROM %1), (SELECT min(rowid) FROM %1), (SELECT max(rowid) FROM %1)")
            .arg(table));
    if (!bounds || !bounds->step()) return nullptr;
    const std::int64_t count = bounds->int64Value(0);
    const std::int64_t smallest = bounds->int64Value(1);
    const std::int64_t largest = bounds->int64Value(2);
    // An empty table is a success with no rowids. Returning here also keeps min and max, which are
    // NULL without rows, out of the span test.
    if (count == 0) return snapshot;
    // Rowids 5 to 9 give 9 - 5 + 1 = 5, equal to the count, so they are one run. Rowids 5, 6 and 9
    // span 5 but count 3, so they have to be listed.
    if (largest - smallest + 1 == count) {
        snapshot->rowids = RowidRuns::range(smallest, largest);
        return snapshot;
    }

    // No ORDER BY: SQLite may then scan a small index instead of the whole table.
    CachedStatement rows = database.cachedStatement(QStringLiteral("SELECT rowid FROM ") + table);
    if (!rows) return nullptr;
    std::vector<std::int64_t> rowids;
    rowids.reserve(static_cast<std::size_t>(count));
    while (rows->step()) rowids.push_back(rows->int64Value(0));
    const bool rowsDone = rows->done();
    if (!rowsDone) return nullptr;
    snapshot->rowids = RowidRuns::fromList(std::move(rowids));
    return snapshot;
}

}  // namespace

// Closes first, so a failed open leaves the cursor closed, not on its former table. After success
// the cursor stands before the first record, and first(), next() or find() has to move it onto
// one.
bool TableCursor::open(const QString& tableName, Database& database) {
    close();
    if (tableName.isEmpty() || !database.isOpen()) return false;
    database_ = &database;
    tableName_ = tableName;
    mode_ = Mode::Browse;
    if (!takeSnapshot()) {
        close();
        return false;
    }
    // Copied once per open and not replaced with later snapshots, so column ordinals and the slots
    // of pending_ keep matching each other.
    columns_ = snapshot_->columns;
    pending_.assign(columns_.size(), std::nullopt);
    return true;
}

// Drops column values that were written but not yet saved by update(). The result is always true.
bool TableCursor::close() {
    database_ = nullptr;
    tableName_.clear();
    columns_.clear();
    snapshot_.reset();
    snapshotStamp_ = -1;
    current_ = 0;
    mode_ = Mode::Closed;
    pending_.clear();
    return true;
}

bool TableCursor::takeSnapshot() {
    // Taken before the rowids are read, so that a change during the read cannot give older rowids
    // a newer stamp. When the read fails, the former snapshot and its stamp stay in place.
    const std::int64_t stamp = database_->changeStamp();
    if (auto kept = database_->reusableSnapshot(tableName_)) {
        snapshot_ = std::move(kept);
        snapshotStamp_ = stamp;
        return true;
    }
    auto fresh = readSnapshot(*database_, tableName_);
    if (!fresh) return false;
    snapshot_ = std::move(fresh);
    snapshotStamp_ = stamp;
    database_->keepSnapshot(tableName_, snapshot_, stamp);
    return true;
}

bool TableCursor::snapshotIsCurrent(std::int64_t stamp) {
    // Another cursor's single-row change to another table leaves this snapshot valid under a new stamp.
    if (snapshotStamp_ != stamp && snapshot_ && database_->reusableSnapshot(tableName_) == snapshot_)
        snapshotStamp_ = stamp;
    return snapshot_ && snapshotStamp_ == stamp;
}

// Brings the snapshot in line after this cursor's own change. It is patched only if it was current
// just before the change, the new stamp is valid and the table is plain; otherwise it is taken
// anew. The caller must therefore determine wasCurrent and stampBefore before running its
// statement.
void TableCursor::refreshSnapshot(RowChange change, std::int64_t rowid, bool wasCurrent, std::int64_t stampBefore) {
    const std::int64_t stamp = database_->stampAfterSingleRowChange(tableName_, stampBefore);
    bool patched = false;
    if (wasCurrent && stamp >= 0 && snapshot_->plainRows) {
        // This is -1 for a rowid the snapshot lacks. An edited or deleted row must be present and
        // an inserted one absent; any other combination means the snapshot does not fit the table,
        // and it is not patched.
        const std::int64_t at = numberOfRowid(rowid) - 1;
        if (change == RowChange::Edited) {
            patched = at >= 0;
        } else if ((change == RowChange::Inserted) == (at < 0)) {
            // Patched in place only when no other cursor holds this snapshot.
            std::shared_ptr<TableSnapshot> next =
                snapshot_.use_count() == 1 ? snapshot_ : std::make_shared<TableSnapshot>(*snapshot_);
            if (change == RowChange::Inserted)
                next->rowids.insert(rowid);
            else
                next->rowids.eraseAt(at);
            snapshot_ = std::move(next);
            patched = true;
        }
    }
    if (patched) {
        snapshotStamp_ = stamp;
        database_->keepSnapshot(tableName_, snapshot_, stamp);
    } else if (!takeSnapshot()) {
        // The table can no longer be read: no record is left to stand on.
        snapshot_ = std::make_shared<TableSnapshot>();
        snapshotStamp_ = -1;
    }
    // If the table shrank, the cursor moves to just past the end: number 5 with 3 records left
    // becomes 4.
    current_ = std::min(current_, count() + 1);
}

bool TableCursor::connected() const {
    return mode_ != Mode::Closed && database_ && database_->isOpen();
}

// Besides the records there are two resting places, 0 before the first and count() + 1 past the
// last; both return false. With 3 records, asking for 7 leaves the cursor at 4, and repeated calls
// of next() keep it there.
bool TableCursor::gotoRecord(int number) {
    if (mode_ == Mode::Closed) return false;
    if (number <= 0) {
        current_ = 0;
        return false;
    }
    if (number > count()) {
        current_ = count() + 1;
        return false;
    }
    current_ = number;
    return true;
}

bool TableCursor::first() {
    return gotoRecord(1);
}

bool TableCursor::next() {
    return gotoRecord(current_ + 1);
}

int TableCursor::currentNumber() const {
    return mode_ == Mode::Closed ? 0 : current_;
}

int TableCursor::count() const {
    return snapshot_ ? static_cast<int>(snapshot_->rowids.size()) : 0;
}

std::int64_t TableCursor::currentRowid() const {
    return hasCurrent() ? snapshot_->rowids.at(current_ - 1) : 0;
}

// Record numbers start at 1, so a rowid that is not in the snapshot gives 0.
int TableCursor::numberOfRowid(std::int64_t rowid) const {
    if (!snapshot_) return 0;
    return static_cast<int>(snapshot_->rowids.positionOf(rowid) + 1);
}

// The search includes the current record, so finding a further match takes a next() first. When
// nothing is found the cursor stays where it was. The condition becomes part of the SQL text and
// only its values are bound; the parentheses around it keep an OR inside from bypassing the rowid
// limit.
bool TableCursor::find(const QString& condition, const SqlValues& values) {
    if (!connected() || condition.trimmed().isEmpty()) return false;
    if (current_ > count()) return false;
    const std::int64_t start = current_ == 0 ? 0 : currentRowid();
    // rowid >= ? with ORDER BY rowid lets SQLite walk the table or use an index of the condition.
    CachedStatement statement = database_->cachedStatement(QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ? AND (%2) "
                                                                     "ORDER BY rowid LIMIT 1")
                                                          .arg(sqlIdentifier(tableName_), condition));
    if (!statement || !statement->bind(1, start)) return false;
    // Parameter 1 is the starting rowid, so two values take parameters 2 and 3.
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!statement->bind(static_cast<int>(i) + 2, values[i])) return false;
    }
    const bool found = statement->step();
    const std::int64_t rowid = found ? statement->int64Value(0) : 0;
    // A row added since the snapshot was taken can match without having a number; it counts as not
    // found.
    const int number = found ? numberOfRowid(rowid) : 0;
    if (number == 0) return false;
    current_ = number;
    return true;
}

// Returns a statement already standing on the row, or an empty one for a bad ordinal, no current
// record or a row that is gone. The caller must keep it in a local while reading, because its
// destructor resets it.
CachedStatement TableCursor::readStatement(int ordinal) {
    if (!connected() || !hasCurrent() || ordinal < 1 || ordinal > columnCount()) return {};
    CachedStatement statement =
        database_->cachedStatement(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                       .arg(sqlIdentifier(columns_[ordinal - 1]), sqlIdentifier(tableName_)));
    if (!statement || !statement->bind(1, currentRowid()) || !statement->step()) return {};
    return statement;
}

QString TableCursor::readText(int ordinal) {
    const CachedStatement statement = readStatement(ordinal);
    return statement ? statement->text(0) : QString();
}

int TableCursor::readInt(int ordinal) {
    const CachedStatement statement = readStatement(ordinal);
    // A text converts the way SQLite converts it: a leading number, else 0.
    return statement ? statement->intValue(0) : 0;
}

// Discards values left from an earlier edit() or addNew(). The row is not fixed here: update()
// writes to the record current at that time, so the cursor must not move in between.
bool TableCursor::edit() {
    if (mode_ == Mode::Closed || !hasCurrent()) return false;
    pending_.assign(columns_.size(), std::nullopt);
    mode_ = Mode::Edit;
    return true;
}

bool TableCursor::addNew() {
    if (mode_ == Mode::Closed) return false;
    pending_.assign(columns_.size(), std::nullopt);
    mode_ = Mode::Add;
    return true;
}

bool TableCursor::write(int ordinal, const SqlValue& value) {
    if (mode_ != Mode::Edit && mode_ != Mode::Add) return false;
    if (ordinal < 1 || ordinal > columnCount()) return false;
    pending_[ordinal - 1] = value;
    return true;
}

bool TableCursor::update() {
    if ((mode_ != Mode::Edit && mode_ != Mode::Add) || !connected()) return false;
    QStringList names;
    SqlValues values;
    for (int i = 0; i < columnCount(); ++i) {
        // Columns that were not written are left out: an UPDATE keeps their values and an INSERT
        // gives them their defaults.
        if (!pending_[i]) continue;
        names << sqlIdentifier(columns_[i]);
        values.push_back(*pending_[i]);
    }
    if (names.isEmpty()) return false;

    const bool editing = mode_ == Mode::Edit;
    const std::int64_t target = currentRowid();
    if (editing && target == 0) return false;

    QString sql;
    if (editing) {
        // Columns a and c give SET a = ?, c = ? and the rowid is bound last, which is why it is
        // appended after the values.
        sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                  .arg(sqlIdentifier(tableName_), names.join(QStringLiteral(" = ?, ")));
        values.push_back(target);
    } else {
        QStringList marks;
        for (qsizetype i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(sqlIdentifier(tableName_), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    // Both have to be determined before the statement runs, since its own change moves the stamp.
    const std::int64_t stampBefore = database_->changeStamp();
    const bool wasCurrent = snapshotIsCurrent(stampBefore);
    CachedStatement statement = database_->cachedStatement(sql);
    if (!statement || !statement->bindAll(values)) return false;
    const bool ok = statement->run();
    // On failure the mode and the pending values remain, so update() can be called again.
    if (!ok) return false;

    const std::int64_t rowid = editing ? target : database_->connection().lastInsertRowid();
    mode_ = Mode::Browse;
    pending_.assign(columns_.size(), std::nullopt);
    refreshSnapshot(editing ? RowChange::Edited : RowChange::Inserted, rowid, wasCurrent, stampBefore);
    return true;
}

bool TableCursor::deleteCurrent() {
    if (!connected() || !hasCurrent()) return false;
    const std::int64_t rowid = currentRowid();
    const std::int64_t stampBefore = database_->changeStamp();
    const bool wasCurrent = snapshotIsCurrent(stampBefore);
    CachedStatement statement =
        database_->cachedStatement(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(sqlIdentifier(tableName_)));
    bool ok = statement && statement->bind(1, rowid) && statement->run();
    refreshSnapshot(RowChange::Deleted, rowid, wasCurrent, stampBefore);
    // The cursor goes back before the first record, even when the delete failed, so next() then
    // leads to record 1.
    current_ = 0;
    return ok;
}

QStringList tableColumnNames(Database& database, const QString& tableName) {
    QStringList names;
    CachedStatement info = database.cachedStatement(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
    if (!info || !info->bind(1, tableName)) return names;
    while (info->step()) names << info->text(0);
    // A list cut short by an error is returned as empty, not as if it were complete.
    if (!info->done()) names.clear();
    return names;
}

QString tableNameOf(int tableId) {
    const auto& tables = programTables();
    if (tableId < 1 || tableId > static_cast<int>(tables.size())) return {};
    return tables[static_cast<std::size_t>(tableId - 1)].name;
}

// An unknown id leaves the cursor as it was, whereas a known table that fails to open leaves it
// closed.
bool selectTable(TableCursor& cursor, Database& database, int tableId) {
    if (tableId == CloseTable) return cursor.close();
    const QString name = tableNameOf(tableId);
    if (name.isEmpty()) return false;
    return cursor.open(name, database);
}

}  // namespace qarn
