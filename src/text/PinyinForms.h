#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qarn {

// What a name is found by when typed in pinyin: the readings of its characters, a name's Latin
// letters read as themselves, and a short summary of its letters that lets most names be
// passed over without reading them. Appended to `forms` in a form only PinyinQuery reads;
// nothing is appended for a name without a letter or a reading. `name` is UTF-8.
void appendPinyinForms(std::string_view name, std::string& forms);

// A search typed in pinyin. It matches a name when, reading each character of the name with any
// of its readings:
// - it runs over consecutive characters, each given by the start of its syllable: "zs", "zhangs",
//   "zhsan" for 张三;
// - or it is part of the syllables written one after another: "san", "angsa" for 张三.
// Case does not matter; v stands for ü, and so does u ("lvbu", "lubu" for 吕布).
class PinyinQuery {
public:
    // Nullopt unless the text is made only of Latin letters, 1 to 64 of them.
    static std::optional<PinyinQuery> fromText(const QString& text);

    // Whether the name whose forms these are matches.
    bool matches(std::string_view forms) const;

private:
    PinyinQuery() = default;

    std::string letters_;  // lower case
    std::uint32_t letterMask_ = 0;
    std::uint64_t pairMask_ = 0;  // pairs of consecutive letters
};

// Whether the UTF-8 name matches the query, working out its forms first.
bool nameMatchesPinyin(std::string_view name, const PinyinQuery& query);

}  // namespace qarn
