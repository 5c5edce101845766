#include "ui/Fonts.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qarn {

void installFontSubstitutions() {
    // The last two cover what the common CJK fonts lack: CJK Extension B (𠀀) and emoji.
    const QStringList chineseFonts{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                   QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Droid Sans Fallback"),
                                   QStringLiteral("HanaMinB"), QStringLiteral("Symbola")};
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
