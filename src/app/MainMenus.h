#pragma once

class QAction;
class QMainWindow;
class QMenu;

namespace qarn {

// The menus MainWindow and its subsystems need to reach after they are built.
struct MainMenus {
    QAction* fuzzyNameItem = nullptr;    // 姓名或手机号模糊搜索
    QAction* fuzzyNumberItem = nullptr;  // 病例号模糊搜索
    QMenu* patientListMenu = nullptr;    // pop-up menu of the patient list
    QMenu* trayMenu = nullptr;           // pop-up menu of the tray icon
};

// Builds the menu bar (查看, 选项, 关于) and the two pop-up menus kept off the menu bar, every menu
// and item named after its menu and text, and connects the items whose windows exist.
MainMenus buildMainMenus(QMainWindow& window);

}  // namespace qarn
