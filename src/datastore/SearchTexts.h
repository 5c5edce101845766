#pragma once

#include "datastore/LargeArray.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qarn {

// Some text columns of a table's rows kept in memory by the rows' keys, and searched for a
// substring far faster than a pass over the table. The columns are searched in groups: a row is
// found by a group when any of the group's columns contains the text, compared byte for byte in
// UTF-8. Whoever reads the table into it (the SQLite file's index, the clinic server's) keeps it in
// step with the table's changes.
class SearchTexts {
public:
    // How many columns each group holds.
    explicit SearchTexts(std::vector<std::size_t> groupWidths);
    SearchTexts(const SearchTexts&) = delete;
    SearchTexts& operator=(const SearchTexts&) = delete;

    // What a group keeps of each row in place of its texts, made from them (the group's columns,
    // each followed by a NUL) and appended to `kept`: a form the row is found by that the table does
    // not hold.
    using RowForm = std::function<void(std::string_view texts, std::string& kept)>;
    // Gives the group a form; before the first row.
    void setRowForm(std::size_t group, RowForm form);

    std::size_t groupCount() const { return widths_.size(); }
    // Columns of all groups together, group after group: what a row is given as.
    std::size_t columnCount() const { return columnCount_; }

    // Makes room for that many rows read in key order, so that the texts do not grow by doubling.
    void expectRows(std::size_t rows);
    // Appends a row read in key order after every row held; `columns` holds columnCount() texts.
    // The groups with a form get it at endRows(): made one after another, the forms find what they
    // look up still in the processor's cache, which reading the table in between would push out.
    void addRow(std::int64_t key, const std::string_view* columns);
    // Ends the rows added since the last call; false when the texts outgrew what the offsets
    // address (kept in 32 bits), after which only clear() helps.
    bool endRows();
    // The row with that key as it is now: its columns, or none when it is gone. A row after every
    // row held joins them; any other is kept apart and searched besides.
    void putRow(std::int64_t key, const std::optional<std::vector<std::string>>& columns);

    // The key of the last row appended in order; 0 when none.
    std::int64_t lastKey() const { return keys_.empty() ? 0 : keys_.back(); }
    std::size_t rowCount() const { return keys_.size(); }
    // Whether that many rows kept apart make building afresh quicker than searching them besides.
    bool tooManyApart(std::size_t rows) const;
    bool overgrown() const { return tooManyApart(changed_.size()); }

    // The keys, ascending, of the rows whose texts in the group contain the needle. When more than
    // `limit` rows match, the search stops and returns limit + 1 of them, not necessarily the first.
    std::vector<std::int64_t> find(std::size_t group, std::string_view needle,
                                   std::size_t limit = std::numeric_limits<std::size_t>::max()) const;
    // The keys, ascending, of the rows whose kept bytes in the group satisfy `matches`.
    std::vector<std::int64_t> rowsWhere(std::size_t group,
                                        const std::function<bool(std::string_view kept)>& matches) const;

    // Bytes held (the rows kept apart counted roughly).
    std::size_t memoryBytes() const;
    // Forgets every row, freeing the memory; the forms stay.
    void clear();

private:
    // One group's texts of the rows in key order: each row's columns, each followed by a NUL, one
    // after another; starts[i] is where row i begins.
    struct GroupTexts {
        LargeArray<char> text;
        LargeArray<std::uint32_t> starts;
    };
    // The rows added since endRows() of a group with a form: their texts, each row ending at `ends`.
    struct Pending {
        std::string texts;
        std::vector<std::size_t> ends;
    };

    // The row's columns as each group keeps them, forms made.
    std::vector<std::string> groupTexts(const std::vector<std::string>& columns);
    bool fitsAfterAll(const std::vector<std::string>& texts) const;
    void appendBytes(GroupTexts& texts, std::string_view bytes);

    std::vector<std::size_t> widths_;
    std::size_t columnCount_ = 0;
    std::vector<RowForm> forms_;
    std::vector<Pending> pending_;
    std::string formed_;  // reused while adding rows
    std::size_t rowsExpected_ = 0;

    LargeArray<std::int64_t> keys_;
    std::vector<GroupTexts> groups_;
    // Rows put again after they were passed: their texts per group, or none when gone.
    std::map<std::int64_t, std::optional<std::vector<std::string>>> changed_;
};

}  // namespace qarn
