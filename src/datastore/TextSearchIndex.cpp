#include "datastore/TextSearchIndex.h"

#include "datastore/TableCursor.h"

#include <algorithm>
#include <string_view>

namespace qarn {
namespace {

// The first column of the first row of a query.
bool singleValue(Database& database, const QString& sql, std::int64_t& value) {
    CachedStatement statement = database.cachedStatement(sql);
    if (!statement || !statement->step()) return false;
    value = statement->int64Value(0);
    return true;
}

std::vector<std::size_t> groupWidths(const std::vector<std::vector<int>>& groups) {
    std::vector<std::size_t> widths;
    for (const std::vector<int>& ordinals : groups) widths.push_back(ordinals.size());
    return widths;
}

}  // namespace

TextSearchIndex::TextSearchIndex(Database& database, QString tableName, std::vector<std::vector<int>> columnGroups)
    : database_(database),
      tableName_(std::move(tableName)),
      tableNameUtf8_(tableName_.toUtf8()),
      groupOrdinals_(std::move(columnGroups)),
      texts_(groupWidths(groupOrdinals_)) {
    listenerId_ =
        database_.addRowChangeListener([this](const char* table, std::int64_t rowid) { noteRowChange(table, rowid); });
}

TextSearchIndex::~TextSearchIndex() {
    database_.removeRowChangeListener(listenerId_);
}

void TextSearchIndex::setRowForm(std::size_t group, RowForm form) {
    texts_.setRowForm(group, std::move(form));
}

void TextSearchIndex::clear() {
    started_ = false;
    complete_ = false;
    failed_ = false;
    readUpTo_ = 0;
    groupColumns_.clear();
    selectedAt_.clear();
    texts_.clear();
    dirty_.clear();
}

std::size_t TextSearchIndex::memoryBytes() const {
    return texts_.memoryBytes() + dirty_.size() * 128;
}

void TextSearchIndex::noteRowChange(const char* table, std::int64_t rowid) {
    if (!started_) return;
    if (!table) {
        clear();
        return;
    }
    // SQLite compares table names without regard to ASCII case.
    if (qstricmp(table, tableNameUtf8_.constData()) != 0) return;
    if (rowid < 0) {
        clear();
        return;
    }
    // Rows beyond what the build has read are read by the build itself.
    if (rowid <= readUpTo_ || complete_) dirty_.insert(rowid);
    // After a change of many rows reading all afresh is quicker than row by row.
    if (texts_.tooManyApart(dirty_.size())) clear();
}

void TextSearchIndex::checkOutsideChanges() {
    if (!started_) return;
    std::int64_t dataVersion = -1;
    std::int64_t schemaVersion = -1;
    if (!singleValue(database_, QStringLiteral("PRAGMA data_version"), dataVersion) ||
        !singleValue(database_, QStringLiteral("PRAGMA schema_version"), schemaVersion) ||
        dataVersion != dataVersion_ || schemaVersion != schemaVersion_) {
        clear();
    }
}

bool TextSearchIndex::beginBuild() {
    clear();
    started_ = true;
    if (!database_.isOpen() || !singleValue(database_, QStringLiteral("PRAGMA data_version"), dataVersion_) ||
        !singleValue(database_, QStringLiteral("PRAGMA schema_version"), schemaVersion_)) {
        failed_ = true;
        return false;
    }
    const QStringList names = tableColumnNames(database_, tableName_);
    if (names.isEmpty()) {
        failed_ = true;
        return false;
    }
    for (const std::vector<int>& ordinals : groupOrdinals_) {
        for (int ordinal : ordinals) {
            // A column the table does not have never contains anything.
            const QString column =
                ordinal >= 1 && ordinal <= names.size() ? sqlIdentifier(names.at(ordinal - 1)) : QStringLiteral("NULL");
            // A column in several groups is read once.
            qsizetype at = groupColumns_.indexOf(column);
            if (at < 0) {
                at = groupColumns_.size();
                groupColumns_ << column;
            }
            selectedAt_.push_back(static_cast<int>(at));
        }
    }
    // Room for every row at once: grown by doubling, the index would hold up to twice its size.
    std::int64_t rows = 0;
    if (singleValue(database_, QStringLiteral("SELECT count(*) FROM ") + sqlIdentifier(tableName_), rows) && rows > 0)
        texts_.expectRows(static_cast<std::size_t>(rows));
    return true;
}

QString TextSearchIndex::columnListSql() const {
    return groupColumns_.join(QStringLiteral(", "));
}

bool TextSearchIndex::buildStep(int maxRows) {
    // Inside a transaction the rows read could still be rolled back, and a rollback reports no
    // rows; the build waits until it has ended (a message box shown mid-transaction runs the
    // event loop, and with it the idle build).
    if (database_.inTransaction()) return false;
    checkOutsideChanges();
    if (!started_ && !beginBuild()) return false;
    if (failed_) return false;
    if (complete_) return true;

    CachedStatement rows = database_.cachedStatement(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > ?1 ORDER BY "
                                                               "rowid LIMIT ?2")
                                                    .arg(columnListSql(), sqlIdentifier(tableName_)));
    if (!rows || !rows->bind(1, readUpTo_) || !rows->bind(2, std::max(maxRows, 1))) {
        failed_ = true;
        return false;
    }
    std::vector<std::string_view> columns(selectedAt_.size());
    int read = 0;
    std::int64_t last = readUpTo_;
    while (rows->step()) {
        last = rows->int64Value(0);
        for (std::size_t column = 0; column < columns.size(); ++column)
            columns[column] = rows->utf8Text(1 + selectedAt_[column]);
        texts_.addRow(last, columns.data());
        ++read;
    }
    const bool fits = texts_.endRows();
    const bool done = rows->done();
    if (!done) {
        failed_ = true;
        return false;
    }
    // Offsets are kept in 32 bits; a table with more text than that is searched in SQL.
    if (!fits) {
        clear();
        started_ = true;
        failed_ = true;
        return false;
    }
    // What was just read is the current state of those rows.
    dirty_.erase(dirty_.upper_bound(readUpTo_), dirty_.upper_bound(last));
    readUpTo_ = last;
    if (read < std::max(maxRows, 1)) {
        complete_ = true;
        // Rows of the table beyond the last one read were inserted before it was read.
        dirty_.erase(dirty_.upper_bound(readUpTo_), dirty_.end());
    }
    return complete_;
}

bool TextSearchIndex::readRowTexts(std::int64_t rowid, std::optional<std::vector<std::string>>& columns) {
    CachedStatement row = database_.cachedStatement(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(columnListSql(), sqlIdentifier(tableName_)));
    if (!row || !row->bind(1, rowid)) return false;
    if (row->step()) {
        std::vector<std::string> texts;
        for (int at : selectedAt_) texts.emplace_back(row->utf8Text(at));
        columns = std::move(texts);
    } else {
        columns.reset();
    }
    const bool ok = columns.has_value() || row->done();
    return ok;
}

bool TextSearchIndex::readDirtyRows() {
    for (std::int64_t rowid : dirty_) {
        std::optional<std::vector<std::string>> columns;
        if (!readRowTexts(rowid, columns)) return false;
        texts_.putRow(rowid, columns);
    }
    readUpTo_ = std::max(readUpTo_, texts_.lastKey());
    dirty_.clear();
    return true;
}

bool TextSearchIndex::bringUpToDate() {
    if (database_.inTransaction()) return false;
    // A build that failed before is tried once more.
    if (failed_) clear();
    while (!buildStep(1 << 16)) {
        if (failed_) return false;
    }
    if (!readDirtyRows()) {
        clear();
        return false;
    }
    return true;
}

std::optional<std::vector<std::int64_t>> TextSearchIndex::rowsWhere(
    std::size_t group, const std::function<bool(std::string_view kept)>& matches) {
    if (group >= groupOrdinals_.size() || !bringUpToDate()) return std::nullopt;
    std::vector<std::int64_t> found = texts_.rowsWhere(group, matches);
    if (texts_.overgrown()) clear();
    return found;
}

std::optional<std::vector<std::int64_t>> TextSearchIndex::candidates(std::size_t group, const QString& text,
                                                                     std::size_t limit) {
    if (group >= groupOrdinals_.size() || text.isEmpty()) return std::nullopt;
    const QByteArray needleBytes = text.toUtf8();
    if (needleBytes.contains('\0')) return std::nullopt;
    if (!bringUpToDate()) return std::nullopt;
    std::vector<std::int64_t> found = texts_.find(
        group, std::string_view(needleBytes.constData(), static_cast<std::size_t>(needleBytes.size())), limit);
    // Too many rows kept apart slow every search; the next idle steps build the index afresh.
    if (texts_.overgrown()) clear();
    return found;
}

}  // namespace qarn
