/*
 * Checks for a newer version on request and hands the upgrade to a separate program. The check
 * runs asynchronously, and its answer arrives in a handler that either shows a message or starts
 * the window's update timer, whose timeout leads to startUpgrader. The window owns both the timer
 * and the check, so they serve one request after another.
 */
#include "app/UpdateCommands.h"

#include "app/IdleStart.h"
#include "app/MainWindow.h"
#include "app/ProgramCommands.h"
#include "app/ProgramValues.h"
#include "platform/ProgramEnd.h"
#include "platform/Shell.h"
#include "ui/Messages.h"
#include "update/UpdateCheck.h"
#include "update/UpdateSettings.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace qarn {

QString upgraderFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("升级插件.exe");
#else
    return QStringLiteral("升级插件");
#endif
}

void startUpgrader(MainWindow& window) {
    // A repeating timer would otherwise launch the upgrader again at each timeout.
    window.updateTimer()->stop();
    // By absolute path: the current directory need not be the program's folder.
    const QString upgrader = window.values().runDirectory + QLatin1Char('/') + upgraderFileName();
    if (!QFileInfo::exists(upgrader)) {
        showMessage({QStringLiteral("系统丢失更新模块，请下载本程序完整版后在进行运行。"), QStringLiteral("提示"),
                     MessageIcon::Error, MessageButtons::Ok, true});
        openOfficialWebsite();
        endProgram(0);
        // Keeps the settings untouched and launches nothing should endProgram return, as it does
        // under a test.
        return;
    }
    Settings settings = window.values().settings();
    // Done before the launch, because the detached process runs independently from then on.
    writeUpgradeVersionIfEmpty(settings);
    shellStartDetached(upgrader);
}

void checkForUpdate(MainWindow& window) {
    // Only the first successful call creates the check and connects its handler; later calls find
    // it among the window's children, so one answer never shows two messages.
    auto* check = window.findChild<UpdateCheck*>();
    if (!check) {
        WebFetchFactory* fetches = webFetches();
        if (!fetches) {
            // Without the network plugin (the log says why) no check can be made.
            showMessage({QStringLiteral("检查更新失败，请检查网络连接后重试。"), QStringLiteral("提示"),
                         MessageIcon::Warning, MessageButtons::Ok, true});
            return;
        }
        check = new UpdateCheck(fetches->createFetch(), programVersion, &window);
        MainWindow* main = &window;
        QObject::connect(check, &UpdateCheck::finished, &window, [main](const UpdateCheckResult& result) {
            // Takes back the cursor set before the start, ahead of any message box.
            QApplication::restoreOverrideCursor();
            switch (result.kind) {
                case UpdateCheckResult::Kind::Newer:
                    // The upgrader starts as soon as the event loop is idle.
                    main->updateTimer()->setInterval(1);
                    // Needed because startUpgrader leaves the timer stopped.
                    main->updateTimer()->start();
                    break;
                case UpdateCheckResult::Kind::UpToDate:
                    showMessage({QStringLiteral("您使用的已经是最新版本了。"), QStringLiteral("恭喜"),
                                 MessageIcon::Information, MessageButtons::Ok, true});
                    break;
                case UpdateCheckResult::Kind::Failed:
                    showMessage({QStringLiteral("检查更新失败，请检查网络连接后重试。"), QStringLiteral("提示"),
                                 MessageIcon::Warning, MessageButtons::Ok, true});
                    break;
            }
        });
    }
    if (check->isRunning()) return;  // a second request while one runs waits for the first answer
    // Set only after the running test: Qt stacks override cursors, and a second one would outlast
    // the single restore.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    check->start(updateAddress(window.values().settings()));
}

}  // namespace qarn
