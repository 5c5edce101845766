/*
 * Takes the process from log set-up through the main window and the event loop to the exit code.
 * The shared values are made fresh before the window is built on them.
 */
#include "app/ProgramStart.h"

#include "app/MainWindow.h"
#include "app/ProgramValues.h"
#include "app/Startup.h"
#include "platform/LogFile.h"
#include "platform/ProgramEnd.h"
#include "ui/AfterFirstPaint.h"
#include "ui/Fonts.h"
#include "ui/KeyboardAndReader.h"
#include "ui/Messages.h"
#include "ui/ScaleWindow.h"

#include <QApplication>
#include <QScreen>

namespace qarn {
namespace {
int primaryScreenDpi() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen 96 stands in; otherwise the smaller axis counts, so 120 by 119.6 gives 120.
    if (!screen) return 96;
    return qRound(qMin(screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY()));
}
}  // namespace

void releaseProgramValues() {
    program().close();
}

int runProgram(int argc, char** argv) {
    // Before anything can report: Qt's own start-up warnings are kept too.
    installLogMessageHandler();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qarn病例管理系统"));
    QApplication::setApplicationVersion(QStringLiteral(QARN_VERSION_TEXT));
    // Before any window: message boxes and dialogs, which set no icon, show the program's.
    QApplication::setWindowIcon(programIcon());
    installFontSubstitutions();
    setProgramFont(application);
    loadChineseQtTexts(application);
    installKeyboardAndReaderAids();

    // Needs the QApplication above, on which applicationDirPath() relies; the log folder is then
    // taken from these new values.
    resetProgramValues(QCoreApplication::applicationDirPath());
    setLogFolder(program().resourceDirectory + QStringLiteral("日志"));
    setProgramEndCleanup(&releaseProgramValues);
    setScreenDpi(primaryScreenDpi());

    // Declared outside the block, whose end destroys the window while the values it refers to
    // still exist.
    int exitCode = 0;
    {
        MainWindow window(program());
        if (!runStartupSequence(window)) return 1;
        window.show();
        afterFirstPaint(window, [&window] { finishStartupAfterShow(window); });
        exitCode = QApplication::exec();
    }
    // The values are released directly below, so the cleanup is withdrawn first and cannot do it
    // again.
    setProgramEndCleanup(nullptr);
    releaseProgramValues();
    return exitCode;
}

}  // namespace qarn
