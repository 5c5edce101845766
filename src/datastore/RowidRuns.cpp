/*
 * Keeps a sorted set of rowids as runs of consecutive values, and converts between a rowid and its
 * position in the set by binary search. The runs ascend, never overlap and never touch, since
 * neighbours are merged. Each run's `before` counts the rowids in the runs ahead of it, and size_
 * counts them all. insert() and eraseAt() change the runs first and then call renumberFrom() to
 * restore `before`.
 */
#include "datastore/RowidRuns.h"

#include <algorithm>

namespace qarn {

RowidRuns RowidRuns::range(std::int64_t first, std::int64_t last) {
    RowidRuns runs;
    if (last < first) return runs;
    runs.runs_.push_back({first, last - first + 1, 0});
    runs.size_ = last - first + 1;
    return runs;
}

// Takes the list in any order and with duplicates: 5, 1, 2, 2, 3 becomes the runs {1, 3, 0} and
// {5, 1, 3}, with size_ 4.
RowidRuns RowidRuns::fromList(std::vector<std::int64_t> rowids) {
    std::sort(rowids.begin(), rowids.end());
    rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
    RowidRuns runs;
    for (std::int64_t rowid : rowids) {
        if (!runs.runs_.empty() && runs.runs_.back().first + runs.runs_.back().length == rowid) {
            ++runs.runs_.back().length;
        } else {
            runs.runs_.push_back({rowid, 1, runs.size_});
        }
        ++runs.size_;
    }
    return runs;
}

// Out of range gives 0, which can also be a rowid, so the caller has to know the position is
// valid. The step back from upper_bound is sound because the first run has `before` 0.
std::int64_t RowidRuns::at(std::int64_t position) const {
    if (position < 0 || position >= size_) return 0;
    const auto run = std::upper_bound(runs_.begin(), runs_.end(), position,
                                      [](std::int64_t p, const Run& r) { return p < r.before; }) -
                     1;
    return run->first + (position - run->before);
}

// The last run starting at or below the rowid, -1 when there is none. The rowid may lie past that
// run's end, which positionOf() tests.
std::ptrdiff_t RowidRuns::runOfRowid(std::int64_t rowid) const {
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), rowid, [](std::int64_t id, const Run& r) { return id < r.first; });
    return (after - runs_.begin()) - 1;
}

std::int64_t RowidRuns::positionOf(std::int64_t rowid) const {
    const std::ptrdiff_t index = runOfRowid(rowid);
    if (index < 0) return -1;
    const Run& run = runs_[static_cast<std::size_t>(index)];
    return rowid < run.first + run.length ? run.before + (rowid - run.first) : -1;
}

void RowidRuns::insert(std::int64_t rowid) {
    if (positionOf(rowid) >= 0) return;
    const std::ptrdiff_t index = runOfRowid(rowid);
    const auto next = static_cast<std::size_t>(index + 1);
    const bool joinsPrevious =
        index >= 0 &&
        runs_[static_cast<std::size_t>(index)].first + runs_[static_cast<std::size_t>(index)].length == rowid;
    const bool joinsNext = next < runs_.size() && runs_[next].first == rowid + 1;
    std::size_t changed = next;
    // The rowid fills a gap of one: 4 put between 1..3 and 5 gives a single run of length 3 + 1 +
    // 1 = 5.
    if (joinsPrevious && joinsNext) {
        Run& previous = runs_[static_cast<std::size_t>(index)];
        previous.length += 1 + runs_[next].length;
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(next));
        changed = static_cast<std::size_t>(index);
    } else if (joinsPrevious) {
        ++runs_[static_cast<std::size_t>(index)].length;
        changed = static_cast<std::size_t>(index);
    } else if (joinsNext) {
        --runs_[next].first;
        ++runs_[next].length;
    } else {
        runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(next), Run{rowid, 1, 0});
    }
    ++size_;
    renumberFrom(changed);
}

void RowidRuns::eraseAt(std::int64_t position) {
    if (position < 0 || position >= size_) return;
    const auto index =
        static_cast<std::size_t>(std::upper_bound(runs_.begin(), runs_.end(), position,
                                                  [](std::int64_t p, const Run& r) { return p < r.before; }) -
                                 runs_.begin() - 1);
    Run& run = runs_[index];
    const std::int64_t offset = position - run.before;
    if (run.length == 1) {
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(index));
    } else if (offset == 0) {
        ++run.first;
        --run.length;
    } else if (offset == run.length - 1) {
        --run.length;
    } else {
        // Removing offset 2 from the run 1..5 leaves 1..2 and a tail starting at 1 + 2 + 1 = 4
        // with length 5 - 2 - 1 = 2. The tail is taken before the length is cut, and `run` must
        // not be used after the insert, which may move the runs.
        const Run tail{run.first + offset + 1, run.length - offset - 1, 0};
        run.length = offset;
        runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(index) + 1, tail);
    }
    --size_;
    renumberFrom(index);
}

void RowidRuns::renumberFrom(std::size_t run) {
    // `run` may equal runs_.size() after the last run was erased; then the loop has nothing to do.
    std::int64_t before = run == 0 || runs_.empty() ? 0 : runs_[run - 1].before + runs_[run - 1].length;
    for (std::size_t i = run; i < runs_.size(); ++i) {
        runs_[i].before = before;
        before += runs_[i].length;
    }
}

}  // namespace qarn
