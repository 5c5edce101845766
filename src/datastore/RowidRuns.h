#pragma once

#include <cstdint>
#include <vector>

namespace qarn {

// Ascending, distinct rowids kept as runs of consecutive values. A table whose rows were never
// deleted is a single run however many rows it holds, so taking its snapshot needs no list of
// a million numbers.
class RowidRuns {
public:
    // Every rowid from first to last.
    static RowidRuns range(std::int64_t first, std::int64_t last);
    // Distinct rowids in any order.
    static RowidRuns fromList(std::vector<std::int64_t> rowids);

    std::int64_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The rowid at a 0-based position; 0 outside.
    std::int64_t at(std::int64_t position) const;
    // The 0-based position of a rowid; -1 when it is not there.
    std::int64_t positionOf(std::int64_t rowid) const;
    // Adds a rowid; nothing when it is there already.
    void insert(std::int64_t rowid);
    // Removes the rowid at a 0-based position; nothing outside.
    void eraseAt(std::int64_t position);

    std::size_t runCount() const { return runs_.size(); }

private:
    struct Run {
        std::int64_t first;
        std::int64_t length;
        std::int64_t before;  // rowids in the runs ahead of this one
    };
    // Index of the run that holds or would end before the rowid; -1 when it lies before all.
    std::ptrdiff_t runOfRowid(std::int64_t rowid) const;
    void renumberFrom(std::size_t run);

    std::vector<Run> runs_;
    std::int64_t size_ = 0;
};

}  // namespace qarn
