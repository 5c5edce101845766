#include "app/Startup.h"

#include "app/MainWindow.h"
#include "datastore/SettingsKeys.h"
#include "doctors/DoctorCheck.h"
#include "patients/PatientList.h"
#include "platform/Directories.h"
#include "platform/ProgramEnd.h"
#include "platform/Random.h"
#include "platform/SingleInstance.h"
#include "ui/EditFormat.h"
#include "ui/Messages.h"
#include "ui/OpenDatabase.h"
#include "ui/ProgramValues.h"
#include "ui/ScaleWindow.h"

#include <QAction>
#include <QFileInfo>
#include <QTimer>

namespace qarn {
namespace {

// The same in every copy of the program, so that copies find each other.
const QString singleInstanceName = QStringLiteral("qarn病例管理系统.single-instance");

void setFuzzySearchItems(MainWindow& window) {
    const QString mode = programSettings().read(settingkeys::otherSection, settingkeys::fuzzySearch);
    window.fuzzyNameItem()->setChecked(mode == QLatin1String("1"));
    window.fuzzyNumberItem()->setChecked(mode == QLatin1String("2"));
}

}  // namespace

void anchorMainWindowControls(MainWindow& window) {
    LayoutAnchors& anchors = window.anchors();
    QWidget* area = window.clientArea();
    anchors.attach(area, true);
    auto control = [area](const char* name) { return area->findChild<QWidget*>(QString::fromUtf8(name)); };
    for (const char* name : {"透明标签1", "编辑框_搜索", "按钮_搜索患者", "按钮_新建病例", "按钮_病例高级查询"}) {
        anchors.registerControl(control(name), true, true, false, false, 0, 0);
    }
    anchors.registerControl(control("列表框_患者信息"), true, true, true, true, 100, 100);
    for (const char* name : {"按钮_增加病例记录", "按钮_修改患者基本信息", "按钮_删除患者", "按钮_打印处置单"}) {
        anchors.registerControl(control(name), true, false, false, true, 100, 90);
    }
}

QString alreadyRunningMessage() {
    return QStringLiteral(
        "qarn病例管理系统已运行，请勿重复运行。\r\n如您将本程序最小化到托盘，请点击Ctrl加Shift加逗号键 "
        "即可显示程序窗口。\r\n此外您也可在屏幕右下角通知区域找到本程序的托盘图标，使用鼠标左键单机即可显示程序窗口。");
}

QString reportLibraryFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("Quorvane.dll");
#else
    return QStringLiteral("libQuorvane.so");
#endif
}

bool runStartupSequence(MainWindow& window) {
    ProgramValues& values = program();
    values.programVersion = 4;

    if (!claimSingleInstance(singleInstanceName)) {
        showMessage({alreadyRunningMessage(), QStringLiteral("友情提醒:"), MessageIcon::Information, MessageButtons::Ok,
                     false});
        endProgram(0);
        return false;
    }

    sharedEditFormat().pointSize = 21;
    sharedEditFormat().color = Qt::black;
    values.patientListIsSearchResult = false;
    values.patientListNext = 1;

    ensureDirectory(values.dataDirectory);
    ensureDirectory(values.resourceDirectory);

    window.updateTimer()->setInterval(1000);
    window.updateTimer()->start();

    const QString library = reportLibraryFileName();
    if (!QFileInfo::exists(values.runDirectory + QLatin1Char('/') + library)) {
        showError(QStringLiteral("程序缺少%1。\r\n请确保文件存在。").arg(library), QStringLiteral("错误"));
        endProgram(1);
        return false;
    }

    seedRandomFromClock();
    // Read before the defaults are written: a first start leaves both items unchecked.
    setFuzzySearchItems(window);
    window.showTrayIcon();
    values.hotKeyId = window.registerHotKey();

    if (!openDatabase()) return false;
    if (!createMissingTables()) return false;

    Settings settings = programSettings();
    if (!settings.fileExists()) writeDefaultSettings(settings);

    loadPatientPage(true);

    QTimer* doctorTimer = window.doctorTimer();
    doctorTimer->setInterval(1);
    QObject::connect(doctorTimer, &QTimer::timeout, doctorTimer, [doctorTimer] {
        doctorTimer->stop();
        checkDoctorsAtStartup();
    });
    doctorTimer->start();

    anchorMainWindowControls(window);
    scaleWindow(window, 100);

    playCue(QStringLiteral("启动.WAV"));
    return true;
}

}  // namespace qarn
