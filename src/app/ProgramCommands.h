#pragma once

#include <QString>

namespace qarn {

class MainWindow;

// The program's web site: our own address, kept in one place.
QString officialWebsiteAddress();

// The about box's text for a version text, e.g. "1.0.1.4".
QString aboutText(const QString& version);

// The small commands of MainWindow's menus and of the tray menu. Opening a folder, a document or an
// address reports nothing when the system cannot open it.
void openDataFolder(const QString& dataDirectory);
void openHelpDocument(const QString& resourceDirectory);
void openOfficialWebsite();
void showAboutBox();

// The tray menu's first two items: the program comes back, then acts as if the button was clicked.
void newCaseFromTray(MainWindow& window);
void advancedQueryFromTray(MainWindow& window);

// Connects the menu bar items 打开病例数据目录, 退出, 官方网站, 软件帮助 and 关于程序 and the tray
// menu's items to these commands, and 检查更新 to the update check.
void connectProgramCommands(MainWindow& window);

}  // namespace qarn
