#pragma once

class QAction;
class QMainWindow;
class QMenu;

namespace qarn {

// The menus and items of MainWindow, reached by their owners through these pointers; the object
// names (menu and text, e.g. 查看_刷新) are for tests and accessibility.
struct MainMenus {
    // 查看
    QAction* refresh = nullptr;
    QAction* overview = nullptr;
    QAction* openDataFolder = nullptr;
    QAction* exit = nullptr;
    // 选项
    QAction* clinicInfo = nullptr;
    QAction* templates = nullptr;
    QAction* phrases = nullptr;
    QAction* backup = nullptr;
    QAction* storageSettings = nullptr;
    QAction* doctors = nullptr;
    QAction* printSettings = nullptr;
    QAction* fuzzyNameItem = nullptr;    // 姓名或手机号模糊搜索
    QAction* fuzzyNumberItem = nullptr;  // 病例号模糊搜索
    // 关于
    QAction* checkUpdate = nullptr;
    QAction* website = nullptr;
    QAction* help = nullptr;
    QAction* about = nullptr;
    // The patient list's pop-up menu.
    QMenu* patientListMenu = nullptr;
    QAction* listRefresh = nullptr;
    QAction* copyName = nullptr;
    QAction* copyPhone = nullptr;
    QAction* copyRecordNumber = nullptr;
    QAction* copyPersonalInfo = nullptr;
    // The tray icon's pop-up menu.
    QMenu* trayMenu = nullptr;
    QAction* trayNewCase = nullptr;
    QAction* trayAdvancedQuery = nullptr;
    QAction* trayWebsite = nullptr;
    QAction* trayCheckUpdate = nullptr;
    QAction* trayAbout = nullptr;
    QAction* trayExit = nullptr;
};

// Builds the menu bar (查看, 选项, 关于) and the two pop-up menus kept off the menu bar, every menu
// and item named after its menu and text.
MainMenus buildMainMenus(QMainWindow& window);

}  // namespace qarn
