/*
 * Implements the small menu and tray commands and connects them to their items. Items that do the
 * same thing in the menu bar and in the tray share one command, so both places behave alike.
 * Folders, the help document and the web site all open through shellOpenUrl.
 */
#include "app/ProgramCommands.h"

#include "app/MainWindow.h"
#include "app/ProgramExit.h"
#include "app/ProgramValues.h"
#include "app/UpdateCommands.h"
#include "app/WindowSet.h"
#include "platform/Shell.h"
#include "ui/Messages.h"

#include <QAction>
#include <QPushButton>
#include <QUrl>

namespace qarn {
namespace {

// The window is the context object, so the connection ends with it and a command never runs on a
// destroyed window.
void connectItem(MainWindow& window, QAction* item, const std::function<void()>& command) {
    QObject::connect(item, &QAction::triggered, &window, command);
}

}  // namespace

QString officialWebsiteAddress() {
    // A reserved name that belongs to nobody, until the clinic's own site is known.
    return QStringLiteral("https://qarn.example/");
}

QString aboutText(const QString& version) {
    return QStringLiteral("qarn病例系统\r\n软件版本：  ") + version;
}

void openDataFolder(const QString& dataDirectory) {
    // fromLocalFile turns a plain path into a file URL and copes with spaces and Chinese
    // characters in it.
    shellOpenUrl(QUrl::fromLocalFile(dataDirectory));
}

void openHelpDocument(const QString& resourceDirectory) {
    // The path is joined without adding a separator, so resourceDirectory must already end with
    // one.
    shellOpenUrl(QUrl::fromLocalFile(resourceDirectory + QStringLiteral("帮助文档/index.html")));
}

void openOfficialWebsite() {
    shellOpenUrl(QUrl(officialWebsiteAddress()));
}

void showAboutBox() {
    // The version the running program was built as.
    showMessage({aboutText(QStringLiteral(QARN_VERSION_TEXT)), QStringLiteral("关于"), MessageIcon::Information,
                 MessageButtons::Ok, true});
}

void newCaseFromTray(MainWindow& window) {
    // The windows come back before the click, so that what the button opens appears over a visible
    // program. click() runs the button's own handlers and does nothing while the button is
    // disabled.
    showPrograms();
    window.controls().newCase->click();
}

void advancedQueryFromTray(MainWindow& window) {
    showPrograms();
    window.controls().advancedQuery->click();
}

void connectProgramCommands(MainWindow& window) {
    MainWindow* main = &window;
    const MainMenus& menus = window.menus();
    // Both directories are copied into the handlers when the items are connected, so a later
    // change to the program's values does not reach these commands.
    const QString dataDirectory = window.values().dataDirectory;
    const QString resourceDirectory = window.values().resourceDirectory;
    connectItem(window, menus.openDataFolder, [dataDirectory] { openDataFolder(dataDirectory); });
    connectItem(window, menus.exit, [main] { exitProgram(*main); });
    connectItem(window, menus.website, &openOfficialWebsite);
    connectItem(window, menus.help, [resourceDirectory] { openHelpDocument(resourceDirectory); });
    connectItem(window, menus.about, &showAboutBox);
    connectItem(window, menus.checkUpdate, [main] { checkForUpdate(*main); });
    connectItem(window, menus.trayCheckUpdate, [main] { checkForUpdate(*main); });

    connectItem(window, menus.trayNewCase, [main] { newCaseFromTray(*main); });
    connectItem(window, menus.trayAdvancedQuery, [main] { advancedQueryFromTray(*main); });
    connectItem(window, menus.trayWebsite, &openOfficialWebsite);
    connectItem(window, menus.trayAbout, &showAboutBox);
    connectItem(window, menus.trayExit, [main] { exitProgram(*main); });
}

}  // namespace qarn
