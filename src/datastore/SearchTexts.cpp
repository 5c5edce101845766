/*
 * Keeps the rows' texts as one long byte array per group, with an array of row starts beside it,
 * so that a search is a single pass over memory. Loading goes through expectRows, addRow for each
 * row and then endRows, which has to run before any search because groups with a form get their
 * bytes only there. Later changes arrive through putRow, which either appends to the arrays or
 * records the row in changed_. The arrays are not edited in place: an entry in changed_ hides the
 * row of the same key in them, and find and rowsWhere merge both sources.
 */
#include "datastore/SearchTexts.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace qarn {
namespace {

// Rows kept apart beyond this share of the rows make a fresh build cheaper than searching them besides.
constexpr std::size_t mostChangedRowsPerRow = 8;
// Keeps small tables from being rebuilt after a handful of changes.
constexpr std::size_t leastChangedRowsKept = 4096;

bool contains(const std::string& texts, std::string_view needle) {
    return texts.find(needle) != std::string::npos;
}

}  // namespace

// The parameter is moved into widths_, so everything after it reads widths_ instead. This relies
// on widths_ being declared first in the class, as members are initialised in declaration order.
SearchTexts::SearchTexts(std::vector<std::size_t> groupWidths)
    : widths_(std::move(groupWidths)),
      columnCount_(std::accumulate(widths_.begin(), widths_.end(), std::size_t{0})),
      forms_(widths_.size()),
      pending_(widths_.size()),
      groups_(widths_.size()) {}

// addRow tests forms_ to choose between queueing a row and storing it directly, so a form set
// midway would leave the group with rows of both kinds. A group out of range is ignored.
void SearchTexts::setRowForm(std::size_t group, RowForm form) {
    if (group < forms_.size()) forms_[group] = std::move(form);
}

// Only keys and starts can be sized here, one entry per row; the byte size is unknown until
// appendBytes has seen some rows.
void SearchTexts::expectRows(std::size_t rows) {
    rowsExpected_ = rows;
    keys_.reserve(rows);
    for (GroupTexts& texts : groups_) texts.starts.reserve(rows);
}

// Appends bytes to the row begun last. While rows are added in order, the texts grow at once to the
// size the rows so far promise for all expected, with a little room to spare; some hundred rows
// tell the size of a row well enough.
void SearchTexts::appendBytes(GroupTexts& texts, std::string_view bytes) {
    // The caller has already pushed the start of the current row, hence the minus one; with no
    // start pushed the subtraction would wrap. Example: 256 finished rows with 10240 bytes average
    // 40, so 100000 expected rows reserve 40 * (100000 + 3125) = 4125000 bytes.
    const std::size_t rowsRead = texts.starts.size() - 1;
    if (texts.text.size() + bytes.size() > texts.text.capacity() && rowsRead >= 256 && rowsExpected_ > rowsRead)
        texts.text.reserve(texts.text.size() / rowsRead * (rowsExpected_ + rowsExpected_ / 32));
    texts.text.append(bytes.data(), bytes.size());
}

// The key is stored at once, but a group with a form only queues its texts, so its starts lag
// behind keys_ until endRows().
void SearchTexts::addRow(std::int64_t key, const std::string_view* columns) {
    for (std::size_t group = 0; group < groups_.size(); ++group) {
        const std::size_t width = widths_[group];
        if (forms_[group]) {
            Pending& pending = pending_[group];
            for (std::size_t k = 0; k < width; ++k) {
                pending.texts.append(columns[k]);
                pending.texts.push_back('\0');
            }
            pending.ends.push_back(pending.texts.size());
        } else {
            GroupTexts& texts = groups_[group];
            // The cast may cut off a large offset; endRows() detects this afterwards from the
            // total size.
            texts.starts.push_back(static_cast<std::uint32_t>(texts.text.size()));
            for (std::size_t k = 0; k < width; ++k) {
                appendBytes(texts, columns[k]);
                // One NUL byte, the literal's own terminator. It keeps a needle from matching
                // across columns: "ab" and "cd" are stored as ab, NUL, cd, NUL, where "bc" is not
                // found.
                appendBytes(texts, std::string_view("", 1));
            }
        }
        columns += width;
    }
    keys_.push_back(key);
}

bool SearchTexts::endRows() {
    for (std::size_t group = 0; group < groups_.size(); ++group) {
        if (!forms_[group]) continue;
        Pending& pending = pending_[group];
        GroupTexts& texts = groups_[group];
        std::size_t begin = 0;
        // With ends 6 and 10, the first row takes bytes 0 to 5 and the second bytes 6 to 9.
        for (std::size_t end : pending.ends) {
            texts.starts.push_back(static_cast<std::uint32_t>(texts.text.size()));
            formed_.clear();
            forms_[group](std::string_view(pending.texts).substr(begin, end - begin), formed_);
            appendBytes(texts, formed_);
            begin = end;
        }
        pending.texts.clear();
        pending.ends.clear();
    }
    for (const GroupTexts& texts : groups_)
        if (texts.text.size() >= std::numeric_limits<std::uint32_t>::max()) return false;
    return true;
}

// Produces the same layout as addRow and endRows, so one needle works on both stores. Columns
// missing at the end of the list count as empty but still get their NUL.
std::vector<std::string> SearchTexts::groupTexts(const std::vector<std::string>& columns) {
    std::vector<std::string> texts(groups_.size());
    std::size_t column = 0;
    for (std::size_t group = 0; group < groups_.size(); ++group) {
        for (std::size_t k = 0; k < widths_[group]; ++k) {
            if (column < columns.size()) texts[group].append(columns[column]);
            texts[group].push_back('\0');
            ++column;
        }
        if (forms_[group]) {
            formed_.clear();
            forms_[group](texts[group], formed_);
            texts[group].swap(formed_);
        }
    }
    return texts;
}

// The same bound as in endRows(), tested before appending, so that putRow never stores an offset
// that does not fit.
bool SearchTexts::fitsAfterAll(const std::vector<std::string>& texts) const {
    for (std::size_t group = 0; group < groups_.size(); ++group)
        if (groups_[group].text.size() + texts[group].size() >= std::numeric_limits<std::uint32_t>::max()) return false;
    return true;
}

void SearchTexts::putRow(std::int64_t key, const std::optional<std::vector<std::string>>& columns) {
    if (!columns) {
        // The empty entry marks the row as gone and hides any copy in the arrays, whose bytes stay
        // until clear().
        changed_[key].reset();
        return;
    }
    std::vector<std::string> texts = groupTexts(*columns);
    const bool beyondAll = keys_.empty() || key > keys_.back();
    // A key already in changed_ must stay there even when it lies after all others. If row 101 was
    // removed and is put again, appending it would leave the old empty entry hiding it from every
    // search.
    if (beyondAll && !changed_.contains(key) && fitsAfterAll(texts)) {
        // A new row at the end, the usual insert: it joins the rows searched in one pass.
        for (std::size_t group = 0; group < groups_.size(); ++group) {
            groups_[group].starts.push_back(static_cast<std::uint32_t>(groups_[group].text.size()));
            appendBytes(groups_[group], texts[group]);
        }
        keys_.push_back(key);
    } else {
        changed_[key] = std::move(texts);
    }
}

// The larger of the two bounds counts: 1000000 rows allow 125000 apart, while 10000 rows would
// allow 1250 and so get 4096.
bool SearchTexts::tooManyApart(std::size_t rows) const {
    return rows > std::max(leastChangedRowsKept, keys_.size() / mostChangedRowsPerRow);
}

// An empty needle or an unknown group finds nothing, rather than every row.
std::vector<std::int64_t> SearchTexts::find(std::size_t group, std::string_view needle, std::size_t limit) const {
    std::vector<std::int64_t> found;
    if (group >= groups_.size() || needle.empty()) return found;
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
        // The last start not beyond the match marks its row. With starts 0, 7 and 12, a match at 9
        // gives next = 12 and row 1, and the search resumes at 12.
        const std::size_t row = static_cast<std::size_t>(next - texts.starts.begin()) - 1;
        // A row also present in changed_ is outdated here; its current texts are tested below.
        if (changed_.empty() || !changed_.contains(keys_[row])) found.push_back(keys_[row]);
        if (found.size() > limit || next == texts.starts.end()) break;
        at = *next;
    }
    if (!changed_.empty()) {
        for (const auto& [key, kept] : changed_)
            if (found.size() <= limit && kept && contains((*kept)[group], needle)) found.push_back(key);
        // Changed keys may fall anywhere between those already found, so the joined list needs
        // sorting.
        std::sort(found.begin(), found.end());
    }
    return found;
}

// Unlike find, this visits every row and has no limit. The predicate sees all bytes kept for the
// row, NULs included, and is also called for outdated rows, whose result is then dropped.
std::vector<std::int64_t> SearchTexts::rowsWhere(std::size_t group,
                                                 const std::function<bool(std::string_view kept)>& matches) const {
    std::vector<std::int64_t> found;
    if (group >= groups_.size()) return found;
    const GroupTexts& texts = groups_[group];
    const std::size_t rows = texts.starts.size();
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t begin = texts.starts[row];
        // The last row has no following start, so it ends where the text ends.
        const std::size_t end = row + 1 < rows ? texts.starts[row + 1] : texts.text.size();
        if (matches(std::string_view(texts.text.data() + begin, end - begin)) &&
            (changed_.empty() || !changed_.contains(keys_[row])))
            found.push_back(keys_[row]);
    }
    if (!changed_.empty()) {
        for (const auto& [key, kept] : changed_)
            if (kept && matches((*kept)[group])) found.push_back(key);
        std::sort(found.begin(), found.end());
    }
    return found;
}

std::size_t SearchTexts::memoryBytes() const {
    std::size_t bytes = keys_.capacity() * sizeof(std::int64_t);
    for (const GroupTexts& texts : groups_)
        bytes += texts.text.capacity() + texts.starts.capacity() * sizeof(std::uint32_t);
    return bytes + changed_.size() * 128;
}

void SearchTexts::clear() {
    rowsExpected_ = 0;
    // Swapping with empty ones gives the memory back.
    keys_.release();
    // The new vector has the same number of groups, so group indexes stay valid and the object can
    // be filled again.
    std::vector<GroupTexts>(groups_.size()).swap(groups_);
    for (Pending& pending : pending_) {
        std::string().swap(pending.texts);
        std::vector<std::size_t>().swap(pending.ends);
    }
    changed_.clear();
}

}  // namespace qarn
