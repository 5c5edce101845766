#include "ui/Fonts.h"

#include <gtest/gtest.h>
#include <QFont>
#include <QRawFont>

namespace qarn {
namespace {

// Rare characters must reach a font that has them, not an empty box: the program's fonts lead to
// one for each of them.
TEST(Fonts, TheProgramsFontsCoverRareCjkAndEmoji) {
    installFontSubstitutions();
    for (const QString& family : {QStringLiteral("宋体"), QStringLiteral("微软雅黑")}) {
        for (const char32_t character : {U'张', U'\U00020000', U'\U0001F600'}) {
            bool covered = false;
            for (const QString& substitute : QFont::substitutes(family)) {
                covered = covered || QRawFont::fromFont(QFont(substitute)).supportsCharacter(character);
            }
            EXPECT_TRUE(covered) << family.toStdString() << " U+" << std::hex << static_cast<unsigned>(character);
        }
    }
}

}  // namespace
}  // namespace qarn
