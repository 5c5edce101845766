#include "datastore/TextSearchIndex.h"

#include "datastore/TableCursor.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string_view>

namespace qarn {
namespace {

// Rows read again after the build beyond this share of the rows make a fresh build cheaper than
// keeping them apart.
constexpr std::size_t mostChangedRowsPerRow = 8;
constexpr std::size_t leastChangedRowsKept = 4096;

// The first column of the first row of a query.
bool singleValue(Database& database, const QString& sql, std::int64_t& value) {
    CachedStatement statement = database.cachedStatement(sql);
    if (!statement || !statement->step()) return false;
    value = statement->int64Value(0);
    return true;
}

bool contains(const std::string& texts, std::string_view needle) {
    return texts.find(needle) != std::string::npos;
}

// Appends bytes. While a build reads the table, the texts grow at once to the size the rows read
// so far promise for all of them, with a little room to spare; some hundred rows tell the size of
// a row well enough.
void appendBytes(LargeArray<char>& texts, std::string_view bytes, std::size_t rowsRead = 0,
                 std::size_t rowsExpected = 0) {
    if (texts.size() + bytes.size() > texts.capacity() && rowsRead >= 256 && rowsExpected > rowsRead)
        texts.reserve(texts.size() / rowsRead * (rowsExpected + rowsExpected / 32));
    texts.append(bytes.data(), bytes.size());
}

}  // namespace

TextSearchIndex::TextSearchIndex(Database& database, QString tableName, std::vector<std::vector<int>> columnGroups)
    : database_(database),
      tableName_(std::move(tableName)),
      tableNameUtf8_(tableName_.toUtf8()),
      groupOrdinals_(std::move(columnGroups)),
      forms_(groupOrdinals_.size()),
      pending_(groupOrdinals_.size()) {
    listenerId_ =
        database_.addRowChangeListener([this](const char* table, std::int64_t rowid) { noteRowChange(table, rowid); });
}

TextSearchIndex::~TextSearchIndex() {
    database_.removeRowChangeListener(listenerId_);
}

void TextSearchIndex::setRowForm(std::size_t group, RowForm form) {
    if (group < forms_.size()) forms_[group] = std::move(form);
}

void TextSearchIndex::appendGroupTexts(std::size_t group, std::string& texts) {
    if (!forms_[group]) return;
    formed_.clear();
    forms_[group](texts, formed_);
    texts.swap(formed_);
}

void TextSearchIndex::clear() {
    started_ = false;
    complete_ = false;
    failed_ = false;
    readUpTo_ = 0;
    groupColumns_.clear();
    selectedAt_.clear();
    rowsExpected_ = 0;
    // Swapping with empty ones gives the memory back.
    rowids_.release();
    std::vector<GroupTexts>().swap(groups_);
    changed_.clear();
    dirty_.clear();
}

std::size_t TextSearchIndex::memoryBytes() const {
    std::size_t bytes = rowids_.capacity() * sizeof(std::int64_t);
    for (const GroupTexts& texts : groups_)
        bytes += texts.text.capacity() + texts.starts.capacity() * sizeof(std::uint32_t);
    return bytes + (changed_.size() + dirty_.size()) * 128;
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
    if (dirty_.size() > std::max(leastChangedRowsKept, rowids_.size() / mostChangedRowsPerRow)) clear();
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
    groups_.resize(groupOrdinals_.size());
    // Room for every row at once: grown by doubling, the index would hold up to twice its size.
    std::int64_t rows = 0;
    if (singleValue(database_, QStringLiteral("SELECT count(*) FROM ") + sqlIdentifier(tableName_), rows) && rows > 0) {
        rowsExpected_ = static_cast<std::size_t>(rows);
        rowids_.reserve(rowsExpected_);
        for (GroupTexts& texts : groups_) texts.starts.reserve(rowsExpected_);
    }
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
    // The groups with a form of their own get it once the step's rows are read: made one after
    // another, the forms find what they look up still in the processor's cache, which reading
    // the table in between would have pushed out.
    const std::size_t firstRow = rowids_.size();
    for (Pending& pending : pending_) {
        pending.texts.clear();
        pending.ends.clear();
    }
    int read = 0;
    std::int64_t last = readUpTo_;
    while (rows->step()) {
        last = rows->int64Value(0);
        const std::size_t rowsRead = rowids_.size();
        std::size_t column = 0;
        for (std::size_t group = 0; group < groups_.size(); ++group) {
            if (forms_[group]) {
                Pending& pending = pending_[group];
                for (std::size_t k = 0; k < groupOrdinals_[group].size(); ++k) {
                    pending.texts.append(rows->utf8Text(1 + selectedAt_[column++]));
                    pending.texts.push_back('\0');
                }
                pending.ends.push_back(pending.texts.size());
                continue;
            }
            GroupTexts& texts = groups_[group];
            texts.starts.push_back(static_cast<std::uint32_t>(texts.text.size()));
            for (std::size_t k = 0; k < groupOrdinals_[group].size(); ++k) {
                appendBytes(texts.text, rows->utf8Text(1 + selectedAt_[column++]), rowsRead, rowsExpected_);
                appendBytes(texts.text, std::string_view("", 1));
            }
        }
        rowids_.push_back(last);
        ++read;
    }
    for (std::size_t group = 0; group < groups_.size(); ++group) {
        if (!forms_[group]) continue;
        const Pending& pending = pending_[group];
        GroupTexts& texts = groups_[group];
        std::size_t begin = 0;
        for (std::size_t row = 0; row < pending.ends.size(); ++row) {
            texts.starts.push_back(static_cast<std::uint32_t>(texts.text.size()));
            formed_.clear();
            forms_[group](std::string_view(pending.texts).substr(begin, pending.ends[row] - begin), formed_);
            appendBytes(texts.text, formed_, firstRow + row, rowsExpected_);
            begin = pending.ends[row];
        }
    }
    const bool done = rows->done();
    if (!done) {
        failed_ = true;
        return false;
    }
    // Offsets are kept in 32 bits; a table with more text than that is searched in SQL.
    for (const GroupTexts& texts : groups_) {
        if (texts.text.size() >= std::numeric_limits<std::uint32_t>::max()) {
            clear();
            started_ = true;
            failed_ = true;
            return false;
        }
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

bool TextSearchIndex::readRowTexts(std::int64_t rowid, std::optional<std::vector<std::string>>& texts) {
    CachedStatement row = database_.cachedStatement(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(columnListSql(), sqlIdentifier(tableName_)));
    if (!row || !row->bind(1, rowid)) return false;
    if (row->step()) {
        std::vector<std::string> groupTexts(groups_.size());
        std::size_t column = 0;
        for (std::size_t group = 0; group < groups_.size(); ++group) {
            for (std::size_t k = 0; k < groupOrdinals_[group].size(); ++k) {
                groupTexts[group].append(row->utf8Text(selectedAt_[column++]));
                groupTexts[group].push_back('\0');
            }
            appendGroupTexts(group, groupTexts[group]);
        }
        texts = std::move(groupTexts);
    } else {
        texts.reset();
    }
    const bool ok = texts.has_value() || row->done();
    return ok;
}

bool TextSearchIndex::fitsAfterAll(const std::vector<std::string>& texts) const {
    for (std::size_t group = 0; group < groups_.size(); ++group)
        if (groups_[group].text.size() + texts[group].size() >= std::numeric_limits<std::uint32_t>::max()) return false;
    return true;
}

void TextSearchIndex::appendRow(std::int64_t rowid, const std::vector<std::string>& texts) {
    for (std::size_t group = 0; group < groups_.size(); ++group) {
        groups_[group].starts.push_back(static_cast<std::uint32_t>(groups_[group].text.size()));
        appendBytes(groups_[group].text, texts[group]);
    }
    rowids_.push_back(rowid);
    readUpTo_ = rowid;
}

bool TextSearchIndex::readDirtyRows() {
    for (std::int64_t rowid : dirty_) {
        std::optional<std::vector<std::string>> texts;
        if (!readRowTexts(rowid, texts)) return false;
        const bool beyondRead = rowids_.empty() || rowid > rowids_.back();
        if (beyondRead && texts && !changed_.contains(rowid) && fitsAfterAll(*texts)) {
            // A new row at the end, the usual insert: it joins the rows searched in one pass.
            appendRow(rowid, *texts);
        } else {
            changed_[rowid] = std::move(texts);
        }
    }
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
    std::vector<std::int64_t> found;
    const GroupTexts& texts = groups_[group];
    const std::size_t rows = texts.starts.size();
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t begin = texts.starts[row];
        const std::size_t end = row + 1 < rows ? texts.starts[row + 1] : texts.text.size();
        if (matches(std::string_view(texts.text.data() + begin, end - begin)) &&
            (changed_.empty() || !changed_.contains(rowids_[row])))
            found.push_back(rowids_[row]);
    }
    if (!changed_.empty()) {
        for (const auto& [rowid, groupTexts] : changed_)
            if (groupTexts && matches((*groupTexts)[group])) found.push_back(rowid);
        std::sort(found.begin(), found.end());
    }
    if (changed_.size() > std::max(leastChangedRowsKept, rowids_.size() / mostChangedRowsPerRow)) clear();
    return found;
}

std::optional<std::vector<std::int64_t>> TextSearchIndex::candidates(std::size_t group, const QString& text,
                                                                     std::size_t limit) {
    if (group >= groupOrdinals_.size() || text.isEmpty()) return std::nullopt;
    const QByteArray needleBytes = text.toUtf8();
    if (needleBytes.contains('\0')) return std::nullopt;
    const std::string_view needle(needleBytes.constData(), static_cast<std::size_t>(needleBytes.size()));

    if (!bringUpToDate()) return std::nullopt;

    std::vector<std::int64_t> found;
    const GroupTexts& texts = groups_[group];
    const std::string_view all(texts.text.data(), texts.text.size());
    // Digits and hyphens repeat so often that a skip table beats looking for the first byte.
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    auto findFrom = [&](std::size_t from) {
        const auto match = searcher(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()).first;
        return match == all.end() ? std::string_view::npos : static_cast<std::size_t>(match - all.begin());
    };
    std::size_t at = 0;
    while ((at = findFrom(at)) != std::string_view::npos) {
        // The row holding the match; the search goes on from the next row, so a row counts once.
        const auto next = std::upper_bound(texts.starts.begin(), texts.starts.end(), static_cast<std::uint32_t>(at));
        const std::size_t row = static_cast<std::size_t>(next - texts.starts.begin()) - 1;
        if (changed_.empty() || !changed_.contains(rowids_[row])) found.push_back(rowids_[row]);
        if (found.size() > limit || next == texts.starts.end()) break;
        at = *next;
    }
    if (!changed_.empty()) {
        for (const auto& [rowid, groupTexts] : changed_)
            if (found.size() <= limit && groupTexts && contains((*groupTexts)[group], needle)) found.push_back(rowid);
        std::sort(found.begin(), found.end());
    }

    // Too many rows kept apart slow every search; the next idle steps build the index afresh.
    if (changed_.size() > std::max(leastChangedRowsKept, rowids_.size() / mostChangedRowsPerRow)) clear();
    return found;
}

}  // namespace qarn
