#include "app/Startup.h"

#include "app/IdleStart.h"
#include "app/MainWindow.h"
#include "app/OpenDatabase.h"
#include "app/ServerStart.h"
#include "app/ProgramValues.h"
#include "app/RecordPolicies.h"
#include "backup/BackupOpeners.h"
#include "patients/PatientListController.h"
#include "platform/Directories.h"
#include "platform/ProgramEnd.h"
#include "platform/Random.h"
#include "platform/SingleInstance.h"
#include "printing/PrintOpeners.h"
#include "records/ClinicSettings.h"
#include "ui/EditFormat.h"
#include "ui/Messages.h"
#include "ui/ScaleWindow.h"
#include "ui/SoundCues.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace qarn {
namespace {

// The same in every copy of the program, so that copies find each other.
const QString singleInstanceName = QStringLiteral("qarn病例管理系统.single-instance");

void setFuzzySearchItems(MainWindow& window) {
    const QString mode = window.values().settings().read(settingkeys::otherSection, settingkeys::fuzzySearch);
    window.fuzzyNameItem()->setChecked(mode == QLatin1String("1"));
    window.fuzzyNumberItem()->setChecked(mode == QLatin1String("2"));
}

}  // namespace

void anchorMainWindowControls(MainWindow& window) {
    LayoutAnchors& anchors = window.anchors();
    QWidget* area = window.clientArea();
    anchors.attach(area, true);
    const MainWindowControls& c = window.controls();
    for (QWidget* control : std::initializer_list<QWidget*>{c.phoneLabel, c.searchBox, c.searchButton, c.newCase,
                                                            c.advancedQuery}) {
        anchors.registerControl(control, true, true, false, false, 0, 0);
    }
    anchors.registerControl(c.patientList, true, true, true, true, 100, 100);
    for (QWidget* control : {c.addCase, c.editPatient, c.deletePatient, c.printDisposal}) {
        anchors.registerControl(control, true, false, false, true, 100, 90);
    }
    // 加载更多 keeps to the lower right corner; unanchored, a smaller window would leave it outside.
    anchors.registerControl(c.loadMore, false, false, true, true, 0, 0);
}

QString alreadyRunningMessage() {
    return QStringLiteral(
        "qarn病例管理系统已运行，请勿重复运行。\r\n如您将本程序最小化到托盘，请点击Ctrl加Shift加逗号键 "
        "即可显示程序窗口。\r\n此外您也可在屏幕右下角通知区域找到本程序的托盘图标，使用鼠标左键单机即可显示程序窗口。");
}

bool runStartupSequence(MainWindow& window) {
    ProgramValues& values = window.values();

    if (!claimSingleInstance(singleInstanceName)) {
        showMessage({alreadyRunningMessage(), QStringLiteral("友情提醒:"), MessageIcon::Information, MessageButtons::Ok,
                     false});
        endProgram(0);
        return false;
    }

    sharedEditFormat().pointSize = 21;
    sharedEditFormat().color = Qt::black;

    ensureDirectory(values.dataDirectory);
    ensureDirectory(values.resourceDirectory);
    // A settings write killed half-way leaves its temporary file; the settings file itself is whole.
    values.settings().removeLeftoverTemporaryFiles();

    const QString library = reportLibraryFileName();
    if (!QFileInfo::exists(values.runDirectory + QLatin1Char('/') + library)) {
        showError(QStringLiteral("程序缺少%1。\r\n请确保文件存在。").arg(library), QStringLiteral("错误"));
        endProgram(1);
        return false;
    }

    seedRandomFromClock();
    // The search index is built once the program waits for the user (startIdleWork).
    window.patientList().holdSearchIndexBuild(true);
    // Read before the defaults are written: a first start leaves both items unchecked.
    setFuzzySearchItems(window);

    // Only one copy runs now, so what a killed copy left half done can be put right.
    values.settings().removeLeftoverTemporaryFiles();
    recoverInterruptedRestore(values);
    removeAbandonedBackupFiles(values);
    if (!useConfiguredStore(values)) return false;
    if (!openDatabase(values)) return false;
    if (!createMissingTables(values)) return false;

    Settings settings = values.settings();
    if (!settings.fileExists()) writeDefaultSettings(settings);

    window.patientList().loadPatientPage(true);
    watchForOutsideChanges(values, &window);
    tellSettledSaves(values, &window);

    anchorMainWindowControls(window);
    scaleWindow(window, 100);
    return true;
}

void finishStartupAfterShow(MainWindow& window) {
    ProgramValues& values = window.values();
    window.updateTimer()->setInterval(1000);
    window.updateTimer()->start();

    window.showTrayIcon();
    values.hotKeyId = window.registerHotKey();

    QTimer* doctorTimer = window.doctorTimer();
    doctorTimer->setInterval(1);
    MainWindow* main = &window;
    QObject::connect(doctorTimer, &QTimer::timeout, doctorTimer, [doctorTimer, main] {
        doctorTimer->stop();
        // The start-up's last step: what is left comes once the program waits for the user.
        startIdleWork(*main);
        runStartupChecks(main->values());
    });
    doctorTimer->start();

    playStartCue(QStringLiteral("启动.WAV"));
}

}  // namespace qarn
