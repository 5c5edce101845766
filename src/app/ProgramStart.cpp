#include "app/ProgramStart.h"

#include "app/MainWindow.h"
#include "app/ProgramValues.h"
#include "app/Startup.h"
#include "platform/ProgramEnd.h"
#include "ui/Fonts.h"
#include "ui/ScaleWindow.h"

#include <QApplication>
#include <QScreen>

namespace qarn {
namespace {
int primaryScreenDpi() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 96;
    return qRound(qMin(screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY()));
}
}  // namespace

void releaseProgramValues() {
    program().close();
}

int runProgram(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qarn病例管理系统"));
    QApplication::setApplicationVersion(QStringLiteral(QARN_VERSION_TEXT));
    installFontSubstitutions();
    setProgramFont(application);
    loadChineseQtTexts(application);

    resetProgramValues(QCoreApplication::applicationDirPath());
    setProgramEndCleanup(&releaseProgramValues);
    setScreenDpi(primaryScreenDpi());

    int exitCode = 0;
    {
        MainWindow window(program());
        if (!runStartupSequence(window)) return 1;
        window.show();
        exitCode = QApplication::exec();
    }
    setProgramEndCleanup(nullptr);
    releaseProgramValues();
    return exitCode;
}

}  // namespace qarn
