/*
 * Finds the pinyin syllables a character can be read as, each syllable being handled as its index
 * in a sorted table. Characters of the common block go through an array built on first use, the
 * others through a binary search, and both end in a slice of one shared readings array. Surnames
 * with a special reading form a separate list, which appendPinyinForms asks before the general
 * readings.
 */
#include "text/PinyinReadings.h"

#include "text/PinyinTable.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace qarn {
namespace {

namespace table = pinyintable;

// The common block of Han characters is looked up directly; the rarer ones by binary search.
constexpr char32_t denseFirst = 0x3400;
constexpr char32_t denseLast = 0x9FFF;
// Marks a character without readings, so the table index of a character in the block must stay
// below 0xFFFF.
constexpr std::uint16_t noEntry = 0xFFFF;

const std::vector<std::uint16_t>& denseEntries() {
    static const std::vector<std::uint16_t> entries = [] {
        std::vector<std::uint16_t> made(denseLast - denseFirst + 1, noEntry);
        // Stopping at the first character past denseLast relies on the table being in ascending
        // order, as the binary search in pinyinReadings does.
        for (std::size_t i = 0; i < table::characterCount && table::characters[i] <= denseLast; ++i)
            if (table::characters[i] >= denseFirst)
                made[table::characters[i] - denseFirst] = static_cast<std::uint16_t>(i);
        return made;
    }();
    return entries;
}

std::span<const PinyinSyllable> readingsAt(std::size_t entry) {
    // An entry's readings end where the next entry's begin, so readingStarts needs one closing
    // element after the last character.
    return {table::readings + table::readingStarts[entry], table::readings + table::readingStarts[entry + 1]};
}

PinyinSyllable syllableOf(std::string_view text) {
    const auto end = table::syllables + table::syllableCount;
    // The match is not checked: a spelling missing from the table would give the index of the next
    // greater syllable, so every surname reading and single letter must be in it.
    const auto found = std::lower_bound(
        table::syllables, end, text, [](const char* syllable, std::string_view wanted) { return syllable < wanted; });
    return static_cast<PinyinSyllable>(found - table::syllables);
}

// Surnames whose reading is not their character's usual one.
struct Surname {
    std::u32string_view characters;
    std::array<std::string_view, 2> readings;
};
constexpr std::array surnames{
    Surname{U"尉迟", {"yu", "chi"}}, Surname{U"万俟", {"mo", "qi"}}, Surname{U"长孙", {"zhang", "sun"}},
    Surname{U"单", {"shan"}},        Surname{U"曾", {"zeng"}},       Surname{U"解", {"xie"}},
    Surname{U"仇", {"qiu"}},         Surname{U"朴", {"piao"}},       Surname{U"区", {"ou"}},
    Surname{U"查", {"zha"}},         Surname{U"覃", {"qin"}},        Surname{U"盖", {"ge"}},
    Surname{U"翟", {"zhai"}},        Surname{U"乐", {"yue"}},        Surname{U"缪", {"miao"}},
};

}  // namespace

std::span<const PinyinSyllable> pinyinReadings(char32_t character) {
    if (character >= denseFirst && character <= denseLast) {
        const std::uint16_t entry = denseEntries()[character - denseFirst];
        return entry == noEntry ? std::span<const PinyinSyllable>{} : readingsAt(entry);
    }
    const auto end = table::characters + table::characterCount;
    const auto found = std::lower_bound(table::characters, end, static_cast<std::uint32_t>(character));
    if (found == end || *found != character) return {};
    return readingsAt(static_cast<std::size_t>(found - table::characters));
}

PinyinSyllable letterSyllable(char letter) {
    static const std::array<PinyinSyllable, 26> letters = [] {
        std::array<PinyinSyllable, 26> made{};
        for (char c = 'a'; c <= 'z'; ++c) made[static_cast<std::size_t>(c - 'a')] = syllableOf(std::string_view(&c, 1));
        return made;
    }();
    return letters[static_cast<std::size_t>(letter - 'a')];
}

// The empty text past the last syllable is what ends the counting loop in syllableSummaries.
std::string_view syllableText(PinyinSyllable syllable) {
    return syllable < table::syllableCount ? std::string_view(table::syllables[syllable]) : std::string_view();
}

int surnameReadings(std::u32string_view name, PinyinSyllable readings[2]) {
    struct Known {
        std::u32string_view characters;
        std::array<PinyinSyllable, 2> readings;
    };
    static const std::vector<Known> known = [] {
        std::vector<Known> made;
        for (const Surname& surname : surnames) {
            Known entry{surname.characters, {}};
            for (std::size_t i = 0; i < surname.characters.size(); ++i)
                entry.readings[i] = syllableOf(surname.readings[i]);
            made.push_back(entry);
        }
        return made;
    }();
    // Most names begin with none of them: one look at the first character tells.
    static const std::uint64_t firstCharacterBits = [] {
        std::uint64_t bits = 0;
        // The low six bits of the first character pick the bit: 单 (U+5355) sets bit 21. A clear
        // bit rules out every listed surname; a set one may come from another character, so the
        // list is still compared.
        for (const Surname& surname : surnames) bits |= std::uint64_t{1} << (surname.characters.front() & 63);
        return bits;
    }();
    if (name.empty() || !(firstCharacterBits >> (name.front() & 63) & 1)) return 0;
    for (const Known& surname : known) {
        // The first entry that fits wins, so a longer surname must stand before a shorter one that
        // begins it.
        if (!name.starts_with(surname.characters)) continue;
        for (std::size_t i = 0; i < surname.characters.size(); ++i) readings[i] = surname.readings[i];
        return static_cast<int>(surname.characters.size());
    }
    return 0;
}

}  // namespace qarn
