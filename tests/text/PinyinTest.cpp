#include "text/PinyinForms.h"
#include "text/PinyinReadings.h"

#include <gtest/gtest.h>

namespace qarn {
namespace {

bool found(const char* name, const char* typed) {
    const std::optional<PinyinQuery> query = PinyinQuery::fromText(QString::fromUtf8(typed));
    return query && nameMatchesPinyin(name, *query);
}

std::string readingsText(char32_t character) {
    std::string text;
    for (PinyinSyllable syllable : pinyinReadings(character)) text += std::string(syllableText(syllable)) + ' ';
    return text;
}

TEST(Pinyin, ReadingsComeFromTheTableMostCommonFirst) {
    EXPECT_EQ(readingsText(U'张'), "zhang ");
    EXPECT_EQ(readingsText(U'吕'), "lv ");
    // Simplified characters keep the readings their dictionaries give besides kMandarin's.
    EXPECT_EQ(readingsText(U'长').substr(0, 6), "zhang ");
    EXPECT_NE(readingsText(U'长').find("chang "), std::string::npos);
    EXPECT_NE(readingsText(U'单').find("shan "), std::string::npos);
    EXPECT_NE(readingsText(U'𠀀').size(), 0u);  // outside the common block
    EXPECT_EQ(readingsText(U'a'), "");
    EXPECT_EQ(readingsText(U'·'), "");
}

TEST(Pinyin, OnlyLatinLettersMakeAQuery) {
    EXPECT_TRUE(PinyinQuery::fromText(QStringLiteral("ZhangSan")));
    for (const char* typed : {"", "zs1", "z s", "张s", "ü", "1391"})
        EXPECT_FALSE(PinyinQuery::fromText(QString::fromUtf8(typed))) << typed;
    EXPECT_TRUE(PinyinQuery::fromText(QString(64, QLatin1Char('a'))));
    EXPECT_FALSE(PinyinQuery::fromText(QString(65, QLatin1Char('a'))));
}

TEST(Pinyin, MatchesRunOverConsecutiveCharactersOnly) {
    EXPECT_TRUE(found("张三丰", "sf"));
    EXPECT_TRUE(found("张三丰", "angsanf"));  // inside a syllable, on over whole ones
    EXPECT_FALSE(found("张三丰", "zf"));
    EXPECT_FALSE(found("张三丰", "angsf"));  // begun inside a syllable, the next must be whole
    EXPECT_FALSE(found("张三丰", "zhangsanfengx"));
    EXPECT_FALSE(found("张三丰", "hs"));
    // Marks between characters are passed over; a character without a reading breaks the run.
    EXPECT_TRUE(found("买买提·艾力", "mmtal"));
    EXPECT_FALSE(found("张兙三", "zs"));
    EXPECT_TRUE(found("张兙三", "san"));
    EXPECT_FALSE(found("张9三", "zs"));
    EXPECT_FALSE(found("\xFF\xFE", "a"));
}

TEST(Pinyin, ReadingsBeyondSixteenWaysKeepTheMostCommonOne) {
    // 长 reads zhang or chang: four of them make 16 ways, the fifth is read zhang only.
    EXPECT_TRUE(found("长长长长长", "czczz"));
    EXPECT_TRUE(found("长长长长长", "zzzzz"));
    EXPECT_FALSE(found("长长长长长", "cccczc"));
    EXPECT_FALSE(found("长长长长长", "ccccc"));
    EXPECT_TRUE(found("长长长长长", "cccc"));
}

}  // namespace
}  // namespace qarn
