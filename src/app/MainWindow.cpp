#include "app/MainWindow.h"

#include "app/MainMenus.h"
#include "app/ProgramCommands.h"
#include "app/ProgramExit.h"
#include "app/TrayAndHotKey.h"
#include "doctors/DoctorMenu.h"
#include "patients/PatientEditing.h"
#include "patients/PatientList.h"
#include "platform/GlobalHotKey.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>

namespace qarn {
namespace {

constexpr QSize designedClientSize{1622, 795};

// Accessible names are the captions without their accelerator marks.
QString spoken(QString caption) {
    return caption.remove(QStringLiteral("(&")).remove(QLatin1Char(')')).remove(QLatin1Char('&'));
}

template <typename Control>
Control* place(QWidget* parent, const QString& name, const QRect& rect, const QString& accessibleName) {
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setGeometry(rect);
    control->setAccessibleName(accessibleName);
    return control;
}

QPushButton* button(QWidget* parent, const QString& name, const QRect& rect, const QString& text) {
    auto* control = place<QPushButton>(parent, name, rect, spoken(text));
    control->setText(text);
    return control;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("qarn病例管理系统"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/qarn-256.png")));
    createControls();
    const MainMenus menus = buildMainMenus(*this);
    fuzzyNameItem_ = menus.fuzzyNameItem;
    fuzzyNumberItem_ = menus.fuzzyNumberItem;
    patientListMenu_ = menus.patientListMenu;
    trayMenu_ = menus.trayMenu;
    createTimers();
    hotKey_ = new GlobalHotKey(this);
    attachTrayAndHotKey(*this);
    connectProgramCommands(*this);

    // The client area gets its designed size; the window grows by the menu bar around it.
    clientArea_->resize(designedClientSize);
    resize(designedClientSize.width(), designedClientSize.height() + menuBar()->sizeHint().height());
    move(50, 50);
    clientArea_->installEventFilter(this);

    attachPatientList(*this);
    attachPatientEditing(*this);
    attachDoctorMenu(*this);
}

MainWindow::~MainWindow() = default;

void MainWindow::createControls() {
    clientArea_ = new QWidget(this);
    clientArea_->setObjectName(QStringLiteral("客户区"));
    QFont large = font();
    large.setPointSize(16);
    clientArea_->setFont(large);
    setCentralWidget(clientArea_);
    QWidget* area = clientArea_;

    // Placed first so that the controls over them stay on top, as designed.
    auto* hint = place<QGroupBox>(area, QStringLiteral("分组框1"), {232, 32, 72, 32},
                                  QStringLiteral("请输入患者手机号或病历号"));
    hint->setTitle(QStringLiteral("请输入患者手机号或病历号"));
    auto* patientGroup = place<QGroupBox>(area, QStringLiteral("分组框2"), {336, 200, 64, 40}, QStringLiteral("患者"));
    patientGroup->setTitle(QStringLiteral("患者"));
    place<QLabel>(area, QStringLiteral("标签_热键标签"), {320, 256, 136, 64}, QStringLiteral("热键"));

    auto* phoneLabel =
        place<QLabel>(area, QStringLiteral("透明标签1"), {8, 24, 152, 56}, QStringLiteral("患者手机号："));
    phoneLabel->setText(QStringLiteral("患者手机号："));
    phoneLabel->setAttribute(Qt::WA_TranslucentBackground);
    auto* search =
        place<QLineEdit>(area, QStringLiteral("编辑框_搜索"), {160, 32, 408, 40}, QStringLiteral("患者手机号"));
    phoneLabel->setBuddy(search);
    button(area, QStringLiteral("按钮_搜索患者"), {592, 32, 136, 48}, QStringLiteral("搜索(&s)"));
    button(area, QStringLiteral("按钮_新建病例"), {784, 24, 176, 64}, QStringLiteral("新建病例(&q)"));
    button(area, QStringLiteral("按钮_病例高级查询"), {1000, 24, 240, 64}, QStringLiteral("病例高级查询(&c)"));

    auto* list =
        place<QTableView>(area, QStringLiteral("列表框_患者信息"), {8, 104, 1600, 504}, QStringLiteral("患者信息"));
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();

    button(area, QStringLiteral("按钮_加载更多"), {1384, 616, 224, 48}, QStringLiteral("加载更多"));
    button(area, QStringLiteral("按钮_增加病例记录"), {16, 624, 248, 72}, QStringLiteral("增加病例记录(&a)"));
    button(area, QStringLiteral("按钮_修改患者基本信息"), {336, 624, 304, 72}, QStringLiteral("修改患者基本信息(&g)"));
    button(area, QStringLiteral("按钮_删除患者"), {680, 624, 248, 72}, QStringLiteral("删除患者(&d)"));
    button(area, QStringLiteral("按钮_打印处置单"), {960, 624, 248, 72}, QStringLiteral("打印处置单(&p)"));
}

void MainWindow::createTimers() {
    updateTimer_ = new QTimer(this);
    updateTimer_->setObjectName(QStringLiteral("时钟_更新"));
    // The upgrader start belongs to the update check; until then the timer only stops itself.
    connect(updateTimer_, &QTimer::timeout, updateTimer_, &QTimer::stop);

    doctorTimer_ = new QTimer(this);
    doctorTimer_->setObjectName(QStringLiteral("时钟_添加医师"));
}

void MainWindow::showTrayIcon() {
    if (trayIcon_ || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    trayIcon_ = new QSystemTrayIcon(QIcon(QStringLiteral(":/icons/qarn-32.png")), this);
    trayIcon_->setObjectName(QStringLiteral("托盘图标"));
    trayIcon_->setToolTip(QStringLiteral("qarn病例管理系统"));
    attachTrayIcon(*this, *trayIcon_);
    trayIcon_->show();
}

int MainWindow::registerHotKey() {
    return hotKey_->registerHotKey();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (mayCloseMainWindow(*this)) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Every change of the client area's size keeps the anchored controls in place.
    if (watched == clientArea_ && event->type() == QEvent::Resize) anchors_.apply();
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace qarn
