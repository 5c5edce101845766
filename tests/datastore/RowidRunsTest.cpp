#include "datastore/RowidRuns.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace qarn::test {
namespace {

// Every position and rowid agrees with a plain sorted list of the same rowids.
void expectSameAs(const RowidRuns& runs, const std::set<std::int64_t>& expected) {
    ASSERT_EQ(runs.size(), static_cast<std::int64_t>(expected.size()));
    std::int64_t position = 0;
    for (std::int64_t rowid : expected) {
        EXPECT_EQ(runs.at(position), rowid) << position;
        EXPECT_EQ(runs.positionOf(rowid), position) << rowid;
        ++position;
    }
    EXPECT_EQ(runs.at(-1), 0);
    EXPECT_EQ(runs.at(runs.size()), 0);
    for (std::int64_t gap : {std::int64_t{-5}, std::int64_t{0}, std::int64_t{1000}}) {
        if (!expected.count(gap)) {
            EXPECT_EQ(runs.positionOf(gap), -1) << gap;
        }
    }
}

TEST(RowidRunsTest, AGaplessTableIsOneRun) {
    const RowidRuns runs = RowidRuns::range(1, 1000000);
    EXPECT_EQ(runs.runCount(), 1u);
    EXPECT_EQ(runs.size(), 1000000);
    EXPECT_EQ(runs.at(999980), 999981);
    EXPECT_EQ(runs.positionOf(1000000), 999999);
    EXPECT_EQ(runs.positionOf(1000001), -1);
    EXPECT_TRUE(RowidRuns::range(5, 4).empty());
}

TEST(RowidRunsTest, ListsBecomeRunsInOrder) {
    const RowidRuns runs = RowidRuns::fromList({9, 3, 4, 5, 12, 10, 3});
    EXPECT_EQ(runs.runCount(), 3u);
    expectSameAs(runs, {3, 4, 5, 9, 10, 12});
}

// Inserts and deletes at the ends, inside, and where runs meet, checked against a std::set.
TEST(RowidRunsTest, InsertsAndDeletesKeepPositions) {
    RowidRuns runs = RowidRuns::fromList({2, 3, 4, 8, 9, 20});
    std::set<std::int64_t> expected{2, 3, 4, 8, 9, 20};
    const std::vector<std::int64_t> inserts{21, 1, 6, 5, 7, 15, 3};
    for (std::int64_t rowid : inserts) {
        runs.insert(rowid);
        expected.insert(rowid);
        expectSameAs(runs, expected);
    }
    EXPECT_EQ(runs.runCount(), 3u);  // 1-9, 15, 20-21
    // Positions: inside a run, the very first, a run's end, a run's start, a run of one, a run's end.
    const std::vector<std::int64_t> deletes{4, 0, 6, 7, 6, 2};
    for (std::int64_t position : deletes) {
        ASSERT_LT(position, runs.size());
        auto at = expected.begin();
        std::advance(at, position);
        expected.erase(at);
        runs.eraseAt(position);
        expectSameAs(runs, expected);
    }
    while (!runs.empty()) {
        runs.eraseAt(runs.size() - 1);
        expected.erase(std::prev(expected.end()));
        expectSameAs(runs, expected);
    }
    EXPECT_EQ(runs.runCount(), 0u);
}

}  // namespace
}  // namespace qarn::test
