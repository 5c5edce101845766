#include "ui/Fonts.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qarn {

void installFontSubstitutions() {
    const QStringList chineseFonts{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                   QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Droid Sans Fallback")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), chineseFonts);
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"), chineseFonts);
}

void setProgramFont(QApplication& application) {
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(16);
    application.setFont(font);
}

void loadChineseQtTexts(QApplication& application) {
    // Owned by the application, which keeps it for its whole life.
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
}

}  // namespace qarn
