/*
 * Ends the program by two routes that share their last steps: the exit command closes the window
 * without a question, while an ordinary close asks first. Two dynamic properties on the window
 * carry the state between the functions, one to skip the question and one to keep the final steps
 * from repeating.
 */
#include "app/ProgramExit.h"

#include "app/MainWindow.h"
#include "app/ProgramValues.h"
#include "backup/BackupOpeners.h"
#include "ui/Messages.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>

namespace qarn {
namespace {

const char* const closingWithoutQuestion = "qarnClosingWithoutQuestion";
const char* const windowEnded = "qarnWindowEnded";

void removeTrayIcon(MainWindow& window) {
    if (QSystemTrayIcon* icon = window.trayIcon()) icon->hide();
}

}  // namespace

QString closeQuestion() {
    return QStringLiteral(
        "确定退出qarn病例管理系统吗？\r\n您也可将程序最小化至托盘，热键为：Ctrl加Shift加逗号，隐藏后在点击该热键即可快"
        "速显示。");
}

void exitProgram(MainWindow& window) {
    window.values().close();
    runExitBackupIfDue(window.values());
    removeTrayIcon(window);
    // Must be set before close(), because mayCloseMainWindow reads it while the window is closing.
    window.setProperty(closingWithoutQuestion, true);
    window.close();
}

bool mayCloseMainWindow(MainWindow& window) {
    if (!window.property(closingWithoutQuestion).toBool()) {
        const MessageAnswer answer = showMessage(
            {closeQuestion(), QStringLiteral("提示"), MessageIcon::Question, MessageButtons::OkCancel, true});
        if (answer != MessageAnswer::Ok) return false;
    }
    mainWindowWillBeDestroyed(window);
    // The program lives as long as MainWindow; its hidden windows and the tray do not keep it alive.
    QCoreApplication::quit();
    return true;
}

void mainWindowWillBeDestroyed(MainWindow& window) {
    if (window.property(windowEnded).toBool()) return;
    window.setProperty(windowEnded, true);
    // After exitProgram these three steps come a second time, since it does not set windowEnded,
    // so each must bear repeating.
    window.values().close();
    runExitBackupIfDue(window.values());
    removeTrayIcon(window);
}

}  // namespace qarn
