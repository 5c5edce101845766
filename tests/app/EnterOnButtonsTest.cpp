#include "app/MainWindow.h"
#include "app/ProgramValues.h"
#include "cases/AddCaseWindow.h"
#include "cases/CaseViewWindow.h"
#include "cases/EditCaseWindow.h"
#include "doctors/DoctorWindow.h"
#include "patients/EditPatientWindow.h"
#include "patients/NewCaseWindow.h"
#include "printing/ClinicInfoWindow.h"
#include "support/Seams.h"
#include "support/Seeding.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

namespace qarn {
namespace {

// Which buttons of each window act on Enter (with no Shift, Ctrl or Alt held). A button left out
// of its window's list must not act: the delete buttons are mouse-only so Enter cannot delete by
// accident.
struct WindowButtons {
    const char* window;
    std::function<std::unique_ptr<QWidget>()> open;
    QStringList enterButtons;
};

TEST(EnterOnButtons, EveryButtonThatTakesEnterClicksAndNoOtherDoes) {
    test::TestProgram run;
    test::seedPatientWithTwoVisits(program().database, QStringLiteral("李医生"));
    // The print buttons of the case windows show only with this setting.
    Settings settings = program().settings();
    settings.write(QStringLiteral("打印内容"), QStringLiteral("新建病例显示打印处置单病历单"), QStringLiteral("1"));

    const QStringList caseButtons = {"按钮_确定添加", "按钮_保存并打印病例", "按钮_保存并打印处置单", "按钮_导入病例模板",
                                     "按钮_取消"};
    const WindowButtons windows[] = {
        {"MainWindow", [] { return std::make_unique<MainWindow>(program()); },
         {"按钮_搜索患者", "按钮_新建病例", "按钮_病例高级查询", "按钮_加载更多", "按钮_增加病例记录",
          "按钮_修改患者基本信息", "按钮_删除患者", "按钮_打印处置单"}},
        {"NewCaseWindow", [] { return std::make_unique<NewCaseWindow>(program()); }, caseButtons},
        {"AddCaseWindow", [] { return std::make_unique<AddCaseWindow>(program(), QStringLiteral("P1")); },
         caseButtons},
        {"EditCaseWindow", [] { return std::make_unique<EditCaseWindow>(program(), QStringLiteral("P1"), 1); },
         {"按钮_导入病例模板", "按钮_确定添加", "按钮_取消"}},
        {"EditPatientWindow", [] { return std::make_unique<EditPatientWindow>(program(), QStringLiteral("P1")); },
         {"按钮_确定修改", "按钮_取消"}},
        {"CaseViewWindow",
         [] {
             auto viewer = std::make_unique<CaseViewWindow>(program(), QStringLiteral("P1"));
             // One visit on show, so that the buttons for a single case are there too.
             viewer->findChild<QComboBox*>(QStringLiteral("组合框_日期"))->setCurrentIndex(1);
             return viewer;
         },
         {"按钮_复制病例", "按钮_编辑病例", "按钮_添加为模板", "按钮_打印导出"}},
        {"DoctorWindow", [] { return std::make_unique<DoctorWindow>(program()); },
         {"按钮_添加医师", "按钮_复制医师信息", "按钮_关闭"}},
        {"ClinicInfoWindow", [] { return std::make_unique<ClinicInfoWindow>(program().settings()); },
         {"按钮_确定", "按钮_取消"}},
    };
    for (const WindowButtons& entry : windows) {
        std::unique_ptr<QWidget> window = entry.open();
        window->show();
        const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
        QStringList acting;
        for (QAbstractButton* button : buttons) {
            if (button->objectName().isEmpty() || !button->isVisible()) continue;
            // Only the click is counted; what the button would do is not run.
            QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
            QSignalSpy clicks(button, &QAbstractButton::clicked);
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Return);
            QTest::keyClick(button, Qt::Key_Return, Qt::ShiftModifier);
            if (clicks.count() == 1) acting.append(button->objectName());
            EXPECT_LE(clicks.count(), 1) << entry.window << " " << button->objectName().toStdString();
        }
        QStringList expected = entry.enterButtons;
        expected.sort();
        acting.sort();
        EXPECT_EQ(acting, expected) << entry.window;
    }
}

}  // namespace
}  // namespace qarn
