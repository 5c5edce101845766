#include "app/ProgramCommands.h"

#include "app/MainWindow.h"
#include "app/ProgramExit.h"
#include "app/WindowSet.h"
#include "platform/Shell.h"
#include "ui/Messages.h"
#include "ui/ProgramValues.h"

#include <QAbstractButton>
#include <QAction>
#include <QUrl>

namespace qarn {
namespace {

void clickMainWindowButton(MainWindow& window, const QString& name) {
    if (auto* button = window.clientArea()->findChild<QAbstractButton*>(name)) button->click();
}

void connectItem(MainWindow& window, const QString& name, const std::function<void()>& command) {
    if (auto* item = window.findChild<QAction*>(name)) QObject::connect(item, &QAction::triggered, &window, command);
}

}  // namespace

QString officialWebsiteAddress() {
    // A reserved name that belongs to nobody, until the clinic's own site is known.
    return QStringLiteral("https://qarn.example/");
}

QString aboutText(const QString& version) {
    return QStringLiteral("qarn病例系统\r\n软件版本：  ") + version;
}

void openDataFolder() {
    shellOpenUrl(QUrl::fromLocalFile(program().dataDirectory));
}

void openHelpDocument() {
    shellOpenUrl(QUrl::fromLocalFile(program().resourceDirectory + QStringLiteral("帮助文档/index.html")));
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
    showPrograms();
    clickMainWindowButton(window, QStringLiteral("按钮_新建病例"));
}

void advancedQueryFromTray(MainWindow& window) {
    showPrograms();
    clickMainWindowButton(window, QStringLiteral("按钮_病例高级查询"));
}

void connectProgramCommands(MainWindow& window) {
    MainWindow* main = &window;
    connectItem(window, QStringLiteral("查看_打开病例数据目录"), &openDataFolder);
    connectItem(window, QStringLiteral("查看_退出"), [main] { exitProgram(*main); });
    connectItem(window, QStringLiteral("关于_官方网站"), &openOfficialWebsite);
    connectItem(window, QStringLiteral("关于_软件帮助"), &openHelpDocument);
    connectItem(window, QStringLiteral("关于_关于程序"), &showAboutBox);

    connectItem(window, QStringLiteral("托盘菜单_新建病例"), [main] { newCaseFromTray(*main); });
    connectItem(window, QStringLiteral("托盘菜单_病例高级查询"), [main] { advancedQueryFromTray(*main); });
    connectItem(window, QStringLiteral("托盘菜单_官方网站"), &openOfficialWebsite);
    connectItem(window, QStringLiteral("托盘菜单_关于"), &showAboutBox);
    connectItem(window, QStringLiteral("托盘菜单_退出"), [main] { exitProgram(*main); });
}

}  // namespace qarn
