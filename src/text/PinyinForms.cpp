#include "text/PinyinForms.h"

#include "text/PinyinReadings.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace qarn {
namespace {

// The forms: the letters of every reading as a mask (bit 0 for a), the pairs of letters a match
// can hold as a 64-bit mask, then one 16-bit entry per reading, the first reading of a character
// marked. A character that has letters but no reading (a rare one, a digit) is an entry of its
// own that no match runs across.
constexpr std::size_t headerBytes = sizeof(std::uint32_t) + sizeof(std::uint64_t);
constexpr std::uint16_t firstReading = 0x8000;
constexpr std::uint16_t unreadable = 0xFFFF;

// Characters with several readings multiply the ways a name can be read; after 16 ways, further
// characters keep only their most common reading, so that a name's forms stay short and quick.
constexpr std::size_t mostReadingsPerName = 16;
constexpr std::size_t longestQuery = 64;

constexpr std::uint32_t letterBit(char letter) {
    return std::uint32_t{1} << (letter - 'a');
}

constexpr std::uint64_t pairBit(char first, char second) {
    const auto pair = static_cast<std::uint32_t>((first - 'a') * 26 + (second - 'a'));
    return std::uint64_t{1} << ((pair * 2654435761u) >> 26);
}

// A u typed matches a ü (v) as well, so a v counts as a u too.
std::uint32_t lettersOf(char letter) {
    return letter == 'v' ? letterBit('v') | letterBit('u') : letterBit(letter);
}

// pairsEndingIn[b][a]: the pair of letter a followed by letter b.
constexpr auto pairsEndingIn = [] {
    std::array<std::array<std::uint64_t, 26>, 26> made{};
    for (int b = 0; b < 26; ++b)
        for (int a = 0; a < 26; ++a) made[b][a] = pairBit(static_cast<char>('a' + a), static_cast<char>('a' + b));
    return made;
}();

// The bits of every pair of a letter in the first set followed by one in the second.
inline std::uint64_t pairsOf(std::uint32_t firstLetters, std::uint32_t secondLetters) {
    std::uint64_t pairs = 0;
    for (std::uint32_t b = secondLetters; b; b &= b - 1) {
        const std::array<std::uint64_t, 26>& endingInB = pairsEndingIn[static_cast<std::size_t>(std::countr_zero(b))];
        for (std::uint32_t a = firstLetters; a; a &= a - 1)
            pairs |= endingInB[static_cast<std::size_t>(std::countr_zero(a))];
    }
    return pairs;
}

struct SyllableSummary {
    std::uint32_t letters = 0;
    std::uint32_t initial = 0;
    std::uint64_t pairs = 0;  // pairs inside the syllable
};

// Worked out once for every syllable of the table.
const std::vector<SyllableSummary>& syllableSummaries() {
    static const std::vector<SyllableSummary> summaries = [] {
        std::vector<SyllableSummary> made;
        for (PinyinSyllable s = 0;; ++s) {
            const std::string_view text = syllableText(s);
            if (text.empty()) break;
            SyllableSummary summary;
            summary.initial = lettersOf(text.front());
            for (std::size_t i = 0; i < text.size(); ++i) {
                summary.letters |= lettersOf(text[i]);
                if (i > 0) summary.pairs |= pairsOf(lettersOf(text[i - 1]), lettersOf(text[i]));
            }
            made.push_back(summary);
        }
        return made;
    }();
    return summaries;
}

// What a common character brings to a name's forms, worked out once: the bits of all its readings
// and the readings themselves, together in one place, since the build reads them for every
// character of a million names while the table's own arrays lie far apart in memory.
struct CharacterForms {
    std::uint64_t pairs = 0;  // pairs inside its readings
    std::uint32_t letters = 0;
    std::uint32_t initials = 0;
    std::array<PinyinSyllable, 7> readings{};  // the most common first
    std::uint16_t count = 0;
};
static_assert(sizeof(CharacterForms) == 32, "one per half cache line");

// The forms of the common Han characters, by code point from here on.
constexpr char32_t commonFirst = 0x3400;
constexpr char32_t commonLast = 0x9FFF;
constexpr std::uint16_t notHeld = 0xFFFF;  // more readings than fit: looked up in the table

const CharacterForms* commonCharacterForms() {
    static const std::vector<CharacterForms> all = [] {
        const SyllableSummary* summaries = syllableSummaries().data();
        std::vector<CharacterForms> made(commonLast - commonFirst + 1);
        for (char32_t c = commonFirst; c <= commonLast; ++c) {
            const std::span<const PinyinSyllable> readings = pinyinReadings(c);
            CharacterForms& forms = made[c - commonFirst];
            if (readings.size() > forms.readings.size()) {
                forms.count = notHeld;
                continue;
            }
            forms.count = static_cast<std::uint16_t>(readings.size());
            for (std::size_t k = 0; k < readings.size(); ++k) {
                forms.readings[k] = readings[k];
                forms.pairs |= summaries[readings[k]].pairs;
                forms.letters |= summaries[readings[k]].letters;
                forms.initials |= summaries[readings[k]].initial;
            }
        }
        return made;
    }();
    return all.data();
}

// The character that starts at text[at], moving `at` past it; a byte that starts no valid
// sequence is a character of its own that is no letter.
char32_t nextCharacter(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    // Han characters take three bytes: the usual case first.
    if ((lead >> 4) == 0xE && at + 3 <= text.size()) {
        const auto second = static_cast<unsigned char>(text[at + 1]);
        const auto third = static_cast<unsigned char>(text[at + 2]);
        if ((second & 0xC0) == 0x80 && (third & 0xC0) == 0x80) {
            at += 3;
            return (char32_t{lead & 0x0Fu} << 12) | (char32_t{second & 0x3Fu} << 6) | (third & 0x3Fu);
        }
    }
    const std::size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t character = length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    bool valid = length > 0 && at + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        valid = (next & 0xC0) == 0x80;
        character = (character << 6) | (next & 0x3F);
    }
    at += valid ? length : 1;
    return valid ? character : char32_t{0xFFFD};
}

std::size_t commonLength(std::string_view query, std::size_t from, std::string_view syllable, std::size_t at) {
    std::size_t length = 0;
    while (from + length < query.size() && at + length < syllable.size()) {
        const char typed = query[from + length];
        const char read = syllable[at + length];
        if (typed != read && !(typed == 'u' && read == 'v')) break;
        ++length;
    }
    return length;
}

}  // namespace

void appendPinyinForms(std::string_view name, std::string& forms) {
    // The entries go to a buffer on the stack, long names aside, and then to `forms` at once: a
    // name's forms are made for every patient while the search index is built. A character has
    // one entry, and readings past the first add at most 15 in all, the ways to read a name being
    // at most 16.
    constexpr std::size_t onStack = 96;
    std::array<std::uint16_t, onStack> entriesOnStack;
    std::array<char32_t, onStack> charactersOnStack;
    std::vector<std::uint16_t> entriesOnHeap;
    std::vector<char32_t> charactersOnHeap;
    std::uint16_t* entries = entriesOnStack.data();
    char32_t* characters = charactersOnStack.data();
    if (name.size() + mostReadingsPerName > onStack) {
        entriesOnHeap.resize(name.size() + mostReadingsPerName);
        charactersOnHeap.resize(name.size());
        entries = entriesOnHeap.data();
        characters = charactersOnHeap.data();
    }
    std::size_t entryCount = 0;
    std::size_t characterCount = 0;
    for (std::size_t at = 0; at < name.size();) characters[characterCount++] = nextCharacter(name, at);

    PinyinSyllable surname[2] = {};
    const std::size_t surnameLength = static_cast<std::size_t>(
        surnameReadings(std::u32string_view(characters, std::min<std::size_t>(characterCount, 2)), surname));

    const SyllableSummary* summaries = syllableSummaries().data();
    const CharacterForms* common = commonCharacterForms();
    std::uint32_t letters = 0;
    std::uint64_t pairs = 0;
    std::uint32_t previousLetters = 0;  // of the character before, 0 after one without a reading
    std::size_t ways = 1;
    bool any = false;

    for (std::size_t i = 0; i < characterCount; ++i) {
        const char32_t character = characters[i];
        PinyinSyllable single = 0;
        std::span<const PinyinSyllable> readings;
        const CharacterForms* known = nullptr;
        if (i < surnameLength) {
            readings = {&surname[i], 1};
        } else if (character < 0x80) {
            if ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')) {
                single = letterSyllable(static_cast<char>(character | 0x20));
                readings = {&single, 1};
            }
        } else if (character >= commonFirst && character <= commonLast &&
                   common[character - commonFirst].count != notHeld) {
            known = &common[character - commonFirst];
            readings = {known->readings.data(), known->count};
        } else {
            readings = pinyinReadings(character);
        }
        if (readings.empty()) {
            // Spaces and marks such as the middle dot of transcribed names are passed over.
            if (!any || previousLetters == 0 || !QChar::isLetterOrNumber(character)) continue;
            entries[entryCount++] = unreadable;
            previousLetters = 0;
            continue;
        }
        if (ways * readings.size() > mostReadingsPerName) {
            readings = readings.first(1);
            known = nullptr;
        }
        ways *= readings.size();

        std::uint32_t characterLetters = 0;
        std::uint32_t initials = 0;
        if (known) {
            characterLetters = known->letters;
            initials = known->initials;
            pairs |= known->pairs;
        } else {
            for (const PinyinSyllable reading : readings) {
                characterLetters |= summaries[reading].letters;
                initials |= summaries[reading].initial;
                pairs |= summaries[reading].pairs;
            }
        }
        for (std::size_t k = 0; k < readings.size(); ++k)
            entries[entryCount++] = static_cast<std::uint16_t>(readings[k] | (k == 0 ? firstReading : 0));
        // A match runs on from any letter of one character to the first letter of the next.
        if (previousLetters) pairs |= pairsOf(previousLetters, initials);
        letters |= characterLetters;
        previousLetters = characterLetters;
        any = true;
    }
    if (!any) return;
    if (previousLetters == 0) --entryCount;  // a trailing unreadable entry

    const std::size_t headerAt = forms.size();
    forms.resize(headerAt + headerBytes + entryCount * sizeof(std::uint16_t));
    char* out = forms.data() + headerAt;
    std::memcpy(out, &letters, sizeof letters);
    std::memcpy(out + sizeof letters, &pairs, sizeof pairs);
    std::memcpy(out + headerBytes, entries, entryCount * sizeof(std::uint16_t));
}

std::optional<PinyinQuery> PinyinQuery::fromText(const QString& text) {
    if (text.isEmpty() || static_cast<std::size_t>(text.size()) > longestQuery) return std::nullopt;
    PinyinQuery query;
    for (QChar character : text) {
        const char16_t unit = character.unicode();
        if (!((unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z'))) return std::nullopt;
        const char letter = static_cast<char>(unit | 0x20);
        if (!query.letters_.empty()) query.pairMask_ |= pairBit(query.letters_.back(), letter);
        query.letters_.push_back(letter);
        query.letterMask_ |= letterBit(letter);
    }
    return query;
}

bool PinyinQuery::matches(std::string_view forms) const {
    if (forms.size() < headerBytes) return false;
    std::uint32_t letters = 0;
    std::uint64_t pairs = 0;
    std::memcpy(&letters, forms.data(), sizeof letters);
    std::memcpy(&pairs, forms.data() + sizeof letters, sizeof pairs);
    if ((letters & letterMask_) != letterMask_ || (pairs & pairMask_) != pairMask_) return false;

    const std::string_view query(letters_);
    const std::size_t size = query.size();
    // Bit p set: the query from letter p on may go on with this character. `startsAt` for the
    // first matching letters of a syllable, `wholeAt` when only whole syllables may follow
    // (after a match that began inside a syllable), the last one excepted.
    std::uint64_t startsAt = 0, wholeAt = 0, nextStartsAt = 0, nextWholeAt = 0;
    for (std::size_t at = headerBytes; at + sizeof(std::uint16_t) <= forms.size(); at += sizeof(std::uint16_t)) {
        std::uint16_t entry = 0;
        std::memcpy(&entry, forms.data() + at, sizeof entry);
        if (entry & firstReading) {
            startsAt = nextStartsAt | 1;  // a match may begin at any character
            wholeAt = nextWholeAt;
            nextStartsAt = nextWholeAt = 0;
        }
        if (entry == unreadable) continue;
        const std::string_view syllable = syllableText(static_cast<PinyinSyllable>(entry & ~firstReading));

        for (std::uint64_t bits = startsAt; bits; bits &= bits - 1) {
            const auto from = static_cast<std::size_t>(std::countr_zero(bits));
            const std::size_t length = commonLength(query, from, syllable, 0);
            if (length == 0) continue;
            if (from + length == size) return true;
            nextStartsAt |= ((std::uint64_t{1} << length) - 1) << (from + 1);
        }
        for (std::uint64_t bits = wholeAt; bits; bits &= bits - 1) {
            const auto from = static_cast<std::size_t>(std::countr_zero(bits));
            const std::size_t length = commonLength(query, from, syllable, 0);
            if (from + length == size) return true;
            if (length == syllable.size()) nextWholeAt |= std::uint64_t{1} << (from + length);
        }
        // A match that begins inside the syllable: within it, or on from its end.
        for (std::size_t inside = 1; inside < syllable.size(); ++inside) {
            const std::size_t length = commonLength(query, 0, syllable, inside);
            if (length == size) return true;
            if (length == syllable.size() - inside) nextWholeAt |= std::uint64_t{1} << length;
        }
    }
    return false;
}

bool nameMatchesPinyin(std::string_view name, const PinyinQuery& query) {
    std::string forms;
    appendPinyinForms(name, forms);
    return query.matches(forms);
}

}  // namespace qarn
