/*
 * Checks a freshly built main window against its design table, its menu lists and one menu
 * command. Each test builds its own MainWindow from program() after the fixture's TestProgram
 * member has been set up. Timers, menus, actions and designed controls are looked up by object
 * name, so those names are part of what is tested. textOf and itemNames turn widgets and menus
 * into plain strings that compare directly with the expected tables.
 */
#include "app/MainWindow.h"
#include "app/MainWindowDesign.h"
#include "app/ProgramValues.h"
#include "support/Seams.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace qarn {
namespace {

// Buttons, labels and group boxes keep their caption in different properties. Other kinds of
// control give an empty string, so their row in the design table has to hold an empty text to
// pass.
QString textOf(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
    return QString();
}

class MainWindowTest : public ::testing::Test {
protected:
    test::TestProgram testProgram;
};

TEST_F(MainWindowTest, EveryControlHasItsNamePlaceSizeAndText) {
    MainWindow window{program()};
    EXPECT_EQ(window.windowTitle(), QStringLiteral("qarn病例管理系统"));
    EXPECT_EQ(window.clientArea()->size(), QSize(1622, 795));
    EXPECT_EQ(window.pos(), QPoint(50, 50));
    EXPECT_EQ(mainWindowDesign().size(), 14u);
    for (const DesignedControl& c : mainWindowDesign()) {
        auto* control = window.clientArea()->findChild<QWidget*>(c.name);
        // A fatal check, because the lines below dereference the pointer.
        ASSERT_NE(control, nullptr) << c.name.toStdString();
        EXPECT_TRUE(control->inherits(c.kind.toLatin1().constData())) << c.name.toStdString();
        EXPECT_EQ(control->geometry(), c.rect) << c.name.toStdString();
        EXPECT_EQ(textOf(control), c.text) << c.name.toStdString();
        EXPECT_FALSE(control->accessibleName().isEmpty()) << c.name.toStdString();
    }
    EXPECT_NE(window.findChild<QTimer*>(QStringLiteral("时钟_更新")), nullptr);
    EXPECT_NE(window.findChild<QTimer*>(QStringLiteral("时钟_添加医师")), nullptr);
}

TEST_F(MainWindowTest, TheSearchBoxHoldsFiftyBytes) {
    MainWindow window{program()};
    auto* search = window.controls().searchBox;
    // Sixty single-character key clicks overfill the box: 60 typed, 50 kept. The character is an
    // ASCII digit, so bytes and characters count the same here.
    for (int i = 0; i < 60; ++i) QTest::sendKeyEvent(QTest::Click, search, Qt::Key_unknown, QStringLiteral("1"), Qt::NoModifier);
    EXPECT_EQ(search->text().size(), 50);
}

// A submenu is written as its menu's name in brackets, which tells it apart from a plain command.
// The menu's order is kept, and an unnamed separator would show up as an empty entry.
QStringList itemNames(const QMenu* menu) {
    QStringList names;
    for (const QAction* action : menu->actions()) {
        names << (action->menu() ? QStringLiteral("[") + action->menu()->objectName() + QStringLiteral("]")
                                 : action->objectName());
    }
    return names;
}

TEST_F(MainWindowTest, MenuBarHasThreeMenusAndThePopUpMenusStayOffIt) {
    MainWindow window{program()};
    QStringList titles;
    for (const QAction* action : window.menuBar()->actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"查看(&k)", "选项(&p)", "关于(&a)"}));

    struct Case {
        const char* menu;
        QStringList items;
    };
    const Case cases[] = {
        {"查看", {"查看_刷新", "查看_数据概览", "查看_打开病例数据目录", "查看_退出"}},
        {"选项",
         {"选项_诊所信息设置", "选项_病例模板管理", "选项_快捷短语管理", "选项_数据备份还原设置", "选项_数据存储设置",
          "选项_医师管理",
          "选项_打印内容设置", "[患者查询模糊搜索]"}},
        {"患者查询模糊搜索", {"患者查询模糊搜索_姓名或手机号模糊搜索", "患者查询模糊搜索_病例号模糊搜索"}},
        {"关于", {"关于_检查更新", "关于_官方网站", "关于_软件帮助", "关于_关于程序"}},
        {"患者列表框菜单",
         {"患者列表框菜单_刷新", "患者列表框菜单_复制患者姓名", "患者列表框菜单_复制患者手机号",
          "患者列表框菜单_复制患者病历号", "患者列表框菜单_复制全部个人信息"}},
        {"托盘菜单",
         {"托盘菜单_新建病例", "托盘菜单_病例高级查询", "托盘菜单_官方网站", "托盘菜单_检查更新", "托盘菜单_关于",
          "托盘菜单_退出"}},
    };
    for (const auto& c : cases) {
        // The search goes through all descendants of the window, so the pop-up menus are found
        // although no menu bar entry leads to them.
        auto* menu = window.findChild<QMenu*>(QString::fromUtf8(c.menu));
        ASSERT_NE(menu, nullptr) << c.menu;
        EXPECT_EQ(itemNames(menu), c.items) << c.menu;
    }
    EXPECT_TRUE(window.fuzzyNameItem()->isCheckable());
    EXPECT_TRUE(window.fuzzyNumberItem()->isCheckable());
    EXPECT_EQ(window.patientListMenu()->objectName(), QStringLiteral("患者列表框菜单"));
    EXPECT_EQ(window.trayMenu()->objectName(), QStringLiteral("托盘菜单"));
    for (const QAction* action : window.menuBar()->actions()) {
        EXPECT_NE(action->menu(), window.patientListMenu());
        EXPECT_NE(action->menu(), window.trayMenu());
    }
}

TEST_F(MainWindowTest, ClinicInformationItemOpensTheClinicWindow) {
    MainWindow window{program()};
    window.findChild<QAction*>(QStringLiteral("选项_诊所信息设置"))->trigger();
    EXPECT_EQ(testProgram.modalWindowsOpened, QStringList{QStringLiteral("ClinicInfoWindow")});
}

}  // namespace
}  // namespace qarn
