#include "datastore/LargeArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qarn::test {
namespace {

// Appended in uneven pieces, the bytes cross from the heap into pages of their own and are moved
// several times more; every byte must survive each move.
TEST(LargeArray, KeepsItsValuesAsItGrowsAndMoves) {
    LargeArray<char> bytes;
    std::string expected;
    for (std::size_t piece = 1; expected.size() < (std::size_t{9} << 20); piece = piece * 3 % 70001 + 1) {
        std::string text(piece, '\0');
        for (std::size_t i = 0; i < piece; ++i) text[i] = static_cast<char>((expected.size() + i) * 131 % 251);
        bytes.append(text.data(), text.size());
        expected += text;
        ASSERT_GE(bytes.capacity(), bytes.size());
    }
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_EQ(std::string(bytes.data(), bytes.size()), expected);

    LargeArray<std::int64_t> numbers;
    numbers.reserve(100);
    for (std::int64_t i = 0; i < 400000; ++i) numbers.push_back(i * i);
    LargeArray<std::int64_t> moved(std::move(numbers));
    EXPECT_TRUE(numbers.empty());
    ASSERT_EQ(moved.size(), 400000u);
    EXPECT_EQ(moved[399999], std::int64_t{399999} * 399999);
    EXPECT_EQ(moved.back(), moved[moved.size() - 1]);

    moved.release();
    EXPECT_EQ(moved.size(), 0u);
    EXPECT_EQ(moved.capacity(), 0u);
    moved.push_back(7);
    EXPECT_EQ(moved[0], 7);
}

}  // namespace
}  // namespace qarn::test
