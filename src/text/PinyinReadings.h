#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qarn {

// A syllable's number in the reading table; the readings of a character are such numbers.
using PinyinSyllable = std::uint16_t;

// Every reading of a Han character, the most common first; empty for any other character and
// for a Han character without a known reading.
std::span<const PinyinSyllable> pinyinReadings(char32_t character);

// The syllable of one lower-case Latin letter: Latin letters in a name are read as themselves.
PinyinSyllable letterSyllable(char letter);

// The syllable's letters, toneless, with ü written v ("lv").
std::string_view syllableText(PinyinSyllable syllable);

// How many characters at the start of a name are a surname with a reading of its own (单 shan,
// 尉迟 yuchi), 0 when none is; `readings` then holds the surname reading of each character.
int surnameReadings(std::u32string_view name, PinyinSyllable readings[2]);

}  // namespace qarn
