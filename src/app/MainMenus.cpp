#include "app/MainMenus.h"

#include "printing/ClinicInfoWindow.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace qarn {
namespace {

// A menu's name is its title without the accelerator: "查看(&k)" is named 查看.
QString menuName(const QString& title) {
    const qsizetype bracket = title.indexOf(QStringLiteral("(&"));
    return bracket < 0 ? title : title.left(bracket);
}

QMenu* addMenu(QWidget* parent, const QString& title) {
    auto* menu = new QMenu(title, parent);
    menu->setObjectName(menuName(title));
    return menu;
}

QAction* addItem(QMenu* menu, const QString& text) {
    QAction* item = menu->addAction(text);
    item->setObjectName(menu->objectName() + QLatin1Char('_') + text);
    return item;
}

void addItems(QMenu* menu, const QStringList& texts) {
    for (const QString& text : texts) addItem(menu, text);
}

}  // namespace

MainMenus buildMainMenus(QMainWindow& window) {
    MainMenus menus;
    QMenuBar* bar = window.menuBar();

    QMenu* view = addMenu(bar, QStringLiteral("查看(&k)"));
    addItems(view, {QStringLiteral("刷新"), QStringLiteral("数据概览"), QStringLiteral("打开病例数据目录"),
                    QStringLiteral("退出")});
    bar->addMenu(view);

    QMenu* options = addMenu(bar, QStringLiteral("选项(&p)"));
    QAction* clinicInfo = addItem(options, QStringLiteral("诊所信息设置"));
    QObject::connect(clinicInfo, &QAction::triggered, &window, [] { openClinicInfoWindow(); });
    addItems(options, {QStringLiteral("病例模板管理"), QStringLiteral("快捷短语管理"),
                       QStringLiteral("数据备份还原设置"), QStringLiteral("医师管理"), QStringLiteral("打印内容设置")});
    QMenu* fuzzy = addMenu(options, QStringLiteral("患者查询模糊搜索"));
    menus.fuzzyNameItem = addItem(fuzzy, QStringLiteral("姓名或手机号模糊搜索"));
    menus.fuzzyNumberItem = addItem(fuzzy, QStringLiteral("病例号模糊搜索"));
    menus.fuzzyNameItem->setCheckable(true);
    menus.fuzzyNumberItem->setCheckable(true);
    options->addMenu(fuzzy);
    bar->addMenu(options);

    QMenu* about = addMenu(bar, QStringLiteral("关于(&a)"));
    addItems(about, {QStringLiteral("检查更新"), QStringLiteral("官方网站"), QStringLiteral("软件帮助"),
                     QStringLiteral("关于程序")});
    bar->addMenu(about);

    // Pop-up menus: owned by the window, never shown on the menu bar.
    menus.patientListMenu = addMenu(&window, QStringLiteral("患者列表框菜单"));
    addItems(menus.patientListMenu,
             {QStringLiteral("刷新"), QStringLiteral("复制患者姓名"), QStringLiteral("复制患者手机号"),
              QStringLiteral("复制患者病历号"), QStringLiteral("复制全部个人信息")});
    menus.trayMenu = addMenu(&window, QStringLiteral("托盘菜单"));
    addItems(menus.trayMenu, {QStringLiteral("新建病例"), QStringLiteral("病例高级查询"), QStringLiteral("官方网站"),
                              QStringLiteral("检查更新"), QStringLiteral("关于"), QStringLiteral("退出")});
    return menus;
}

}  // namespace qarn
