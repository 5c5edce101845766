/*
 * Builds the list of families once, on the first call; later calls return a reference to that same
 * list, which nobody may change.
 */
#include "ReportFonts.h"

namespace quorvane {

const QStringList& reportFontFamilies() {
    static const QStringList families{
        QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei"),
        QStringLiteral("HanaMinB"),         QStringLiteral("SimSun-ExtB"),         QStringLiteral("Symbola"),
        QStringLiteral("Segoe UI Symbol"),  QStringLiteral("Segoe UI Emoji"),
    };
    return families;
}

}  // namespace quorvane
