/*
 * Creates the menu bar and the two pop-up menus and hands them back as bare pointers, which the
 * owners connect to their own commands afterwards. Menus and items pass through addMenu and
 * addItem, which derive the object names from the shown texts, so changing a text here also
 * changes the name that tests look up. The window owns the pop-up menus and the menu bar owns the
 * others, directly or through a parent menu. The F10 shortcut is the one behaviour connected here.
 */
#include "app/MainMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace qarn {
namespace {

// A menu's name is its title without the accelerator: "查看(&k)" is named 查看.
QString menuName(const QString& title) {
    // For "查看(&k)" the bracket is found at 2 and the first two characters remain; "托盘菜单" has no
    // bracket, gives -1 and is returned whole.
    const qsizetype bracket = title.indexOf(QStringLiteral("(&"));
    return bracket < 0 ? title : title.left(bracket);
}

// The parent settles ownership only. A menu still needs addMenu on the bar or on its parent menu
// to be seen there, and the pop-up menus skip that step.
QMenu* addMenu(QWidget* parent, const QString& title) {
    auto* menu = new QMenu(title, parent);
    menu->setObjectName(menuName(title));
    return menu;
}

// The menu must have its object name before items are added, since the name becomes their prefix.
// The prefix keeps equal texts apart: 刷新 becomes 查看_刷新 in one menu and 患者列表框菜单_刷新 in another.
QAction* addItem(QMenu* menu, const QString& text) {
    QAction* item = menu->addAction(text);
    item->setObjectName(menu->objectName() + QLatin1Char('_') + text);
    return item;
}

}  // namespace

MainMenus buildMainMenus(QMainWindow& window) {
    MainMenus menus;
    QMenuBar* bar = window.menuBar();

    QMenu* view = addMenu(bar, QStringLiteral("查看(&k)"));
    menus.refresh = addItem(view, QStringLiteral("刷新"));
    menus.overview = addItem(view, QStringLiteral("数据概览"));
    menus.openDataFolder = addItem(view, QStringLiteral("打开病例数据目录"));
    menus.exit = addItem(view, QStringLiteral("退出"));
    bar->addMenu(view);

    QMenu* options = addMenu(bar, QStringLiteral("选项(&p)"));
    menus.clinicInfo = addItem(options, QStringLiteral("诊所信息设置"));
    menus.templates = addItem(options, QStringLiteral("病例模板管理"));
    menus.phrases = addItem(options, QStringLiteral("快捷短语管理"));
    menus.backup = addItem(options, QStringLiteral("数据备份还原设置"));
    menus.storageSettings = addItem(options, QStringLiteral("数据存储设置"));
    menus.doctors = addItem(options, QStringLiteral("医师管理"));
    menus.printSettings = addItem(options, QStringLiteral("打印内容设置"));
    QMenu* fuzzy = addMenu(options, QStringLiteral("患者查询模糊搜索"));
    menus.fuzzyNameItem = addItem(fuzzy, QStringLiteral("姓名或手机号模糊搜索"));
    menus.fuzzyNumberItem = addItem(fuzzy, QStringLiteral("病例号模糊搜索"));
    // A checkable item flips its check mark by itself when chosen, so the item holds the on or off
    // state of its search mode.
    menus.fuzzyNameItem->setCheckable(true);
    menus.fuzzyNumberItem->setCheckable(true);
    options->addMenu(fuzzy);
    bar->addMenu(options);

    QMenu* about = addMenu(bar, QStringLiteral("关于(&a)"));
    menus.checkUpdate = addItem(about, QStringLiteral("检查更新"));
    menus.website = addItem(about, QStringLiteral("官方网站"));
    menus.help = addItem(about, QStringLiteral("软件帮助"));
    menus.about = addItem(about, QStringLiteral("关于程序"));
    bar->addMenu(about);
    // F10 opens the first menu, as in most desktop programs; Alt alone also enters the menu bar. From
    // there the menus' letters and the arrow keys lead on.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &window);
    f10->setObjectName(QStringLiteral("快捷键_菜单栏"));
    // With the bar as context, the connection ends when the bar is destroyed, and view, a child of
    // that bar, goes with it.
    QObject::connect(f10, &QShortcut::activated, bar, [bar, view] { bar->setActiveAction(view->menuAction()); });

    // Pop-up menus: owned by the window, never shown on the menu bar.
    menus.patientListMenu = addMenu(&window, QStringLiteral("患者列表框菜单"));
    menus.listRefresh = addItem(menus.patientListMenu, QStringLiteral("刷新"));
    menus.copyName = addItem(menus.patientListMenu, QStringLiteral("复制患者姓名"));
    menus.copyPhone = addItem(menus.patientListMenu, QStringLiteral("复制患者手机号"));
    menus.copyRecordNumber = addItem(menus.patientListMenu, QStringLiteral("复制患者病历号"));
    menus.copyPersonalInfo = addItem(menus.patientListMenu, QStringLiteral("复制全部个人信息"));

    menus.trayMenu = addMenu(&window, QStringLiteral("托盘菜单"));
    menus.trayNewCase = addItem(menus.trayMenu, QStringLiteral("新建病例"));
    menus.trayAdvancedQuery = addItem(menus.trayMenu, QStringLiteral("病例高级查询"));
    menus.trayWebsite = addItem(menus.trayMenu, QStringLiteral("官方网站"));
    menus.trayCheckUpdate = addItem(menus.trayMenu, QStringLiteral("检查更新"));
    menus.trayAbout = addItem(menus.trayMenu, QStringLiteral("关于"));
    menus.trayExit = addItem(menus.trayMenu, QStringLiteral("退出"));
    return menus;
}

}  // namespace qarn
