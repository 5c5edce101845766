#pragma once

#include <cstddef>
#include <cstdint>

// Every Mandarin reading of every Han character, toneless with ü written v, as generated into
// PinyinTable.cpp by scripts/generate-pinyin-table.py.
namespace qarn::pinyintable {

// The syllables in byte order, the 26 single letters among them.
extern const std::size_t syllableCount;
extern const char* const syllables[];

// The characters in ascending order; the readings of characters[i] are the syllable numbers
// readings[readingStarts[i]] up to readings[readingStarts[i + 1]], the most common first.
extern const std::size_t characterCount;
extern const std::uint32_t characters[];
extern const std::uint32_t readingStarts[];
extern const std::uint16_t readings[];

}  // namespace qarn::pinyintable
