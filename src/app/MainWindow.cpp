/*
 * Builds the main window from the design table and passes its controls and menu items to the code
 * that gives them behaviour. The constructor's order carries the dependencies: controls and menus
 * come first, and the controllers, which copy pointers to both, come last. From then on a resize
 * of the client area runs through eventFilter, which anchors the controls and then settles the
 * narrow cases. The tray icon and the hot key's registration wait for separate calls after
 * construction.
 */
#include "app/MainWindow.h"

#include "app/BottomRow.h"
#include "app/MainWindowDesign.h"
#include "app/ProgramCommands.h"
#include "app/ProgramExit.h"
#include "app/StorageCommands.h"
#include "app/ProgramValues.h"
#include "app/TrayAndHotKey.h"
#include "app/UpdateCommands.h"
#include "backup/BackupOpeners.h"
#include "cases/CaseOpeners.h"
#include "doctors/DoctorOpeners.h"
#include "patients/PatientEditing.h"
#include "patients/PatientListController.h"
#include "patients/PatientListModel.h"
#include "phrases/PhraseOpeners.h"
#include "platform/GlobalHotKey.h"
#include "platform/TrayDuringModal.h"
#include "printing/PrintOpeners.h"
#include "templates/TemplateOpeners.h"
#include "ui/AccessibleNames.h"
#include "ui/EnterAsClick.h"
#include "ui/GbkInputLimit.h"

#include <QCloseEvent>
#include <QDebug>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>

namespace qarn {
namespace {

// Gives a control its designed name, place and text.
void setText(QWidget* control, const QString& text) {
    // Each kind keeps its caption under a different setter. A control of another kind, such as the
    // line edit or the table, is left without text.
    if (auto* groupBox = qobject_cast<QGroupBox*>(control)) {
        groupBox->setTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* pushButton = qobject_cast<QPushButton*>(control)) {
        pushButton->setText(text);
    }
}

// Looks the control up by name in the design table, so its position is changed there and not here.
// A name missing from the table raises no error: the empty design comes back, and the control ends
// up with no object name and an empty rectangle.
template <typename Control>
Control* place(QWidget* parent, const char16_t* name, const QString& accessibleName) {
    const DesignedControl& design = designedControl(QString::fromUtf16(name));
    auto* control = new Control(parent);
    control->setObjectName(design.name);
    control->setGeometry(design.rect);
    control->setAccessibleName(accessibleName);
    if (!design.text.isEmpty()) setText(control, design.text);
    return control;
}

QPushButton* button(QWidget* parent, const char16_t* name) {
    // Said without the access letter: "搜索(&s)" is 搜索.
    return place<QPushButton>(parent, name, nameFromLabel(designedControl(QString::fromUtf16(name)).text));
}

}  // namespace

QIcon programIcon() {
    // Title bars, task bars and the tray draw 16 to 48 pixels; the large images are the desktop
    // entry's, and scaling one down here would cost every start. The images are read as PNG
    // outright: left to find out the format, the reader would first load every image plugin
    // installed to ask each whether it knows the file.
    QIcon icon;
    for (const QString& file : {QStringLiteral(":/icons/qarn-32.png"), QStringLiteral(":/icons/qarn-48.png")}) {
        QImageReader reader(file, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull()) {
            qWarning().noquote() << "The program icon" << file << "cannot be read:" << reader.errorString();
            // One unreadable image costs only its size: the icon still carries the other. When
            // both fail, the returned icon is null.
            continue;
        }
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// The window keeps a reference to values, not a copy, so values must outlive it. The helpers
// called in the body receive a window still under construction and may use only what the lines
// above them have set up: the menus, for example, exist before connectProgramCommands reads them.
MainWindow::MainWindow(ProgramValues& values, QWidget* parent) : QMainWindow(parent), values_(values) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("qarn病例管理系统"));
    setWindowIcon(programIcon());
    createControls();
    menus_ = buildMainMenus(*this);
    createTimers();
    hotKey_ = new GlobalHotKey(this);
    attachTrayAndHotKey(*this);
    connectProgramCommands(*this);

    // The client area gets its designed size; the window grows by the menu bar around it.
    clientArea_->resize(mainWindowClientSize);
    // The menu bar has not been laid out yet, so its height is taken from its size hint. With a
    // hint of 30, for example, the window becomes 1622 by 825 and the client area keeps its
    // designed 795.
    resize(mainWindowClientSize.width(), mainWindowClientSize.height() + menuBar()->sizeHint().height());
    move(50, 50);
    // Resizes of the client area reach eventFilter only through this registration; without it this
    // class would not rearrange the controls when the window changes size.
    clientArea_->installEventFilter(this);

    attachControllers();
}

// Needs both controls_ and menus_ filled, because the pointers are copied out of them here.
// patientList_ stays null until this method sets it, so nothing that runs earlier in the
// constructor may call patientList(), which dereferences it.
void MainWindow::attachControllers() {
    PatientListControls list;
    list.list = controls_.patientList;
    list.searchBox = controls_.searchBox;
    list.searchButton = controls_.searchButton;
    list.loadMoreButton = controls_.loadMore;
    list.nameOrPhoneMode = menus_.fuzzyNameItem;
    list.recordNumberMode = menus_.fuzzyNumberItem;
    list.popupMenu = menus_.patientListMenu;
    list.refreshItem = menus_.refresh;
    list.menuRefresh = menus_.listRefresh;
    list.copyName = menus_.copyName;
    list.copyPhone = menus_.copyPhone;
    list.copyRecordNumber = menus_.copyRecordNumber;
    list.copyPersonalInfo = menus_.copyPersonalInfo;
    patientList_ = new PatientListController(values_, list, this);

    attachPatientEditing(values_, {controls_.patientList, controls_.newCase, controls_.addCase, controls_.editPatient,
                                   controls_.deletePatient});
    // The handlers capture this pointer by value, since a reference to a local would dangle once
    // the method returns. The window as context object drops the connections when it is destroyed.
    ProgramValues* shared = &values_;
    connect(menus_.doctors, &QAction::triggered, this, [shared] { openDoctorWindow(*shared); });
    connect(menus_.backup, &QAction::triggered, this, [shared] { openBackupWindow(*shared); });
    connect(menus_.storageSettings, &QAction::triggered, this, [shared] { openStorageSettings(*shared); });
    connect(menus_.clinicInfo, &QAction::triggered, this, [shared] { openClinicInfoWindow(shared->settings()); });
    connect(menus_.printSettings, &QAction::triggered, this, [shared] { openPrintSettingsWindow(*shared); });
    connect(controls_.printDisposal, &QPushButton::clicked, this, [this, shared] {
        // The selection is read at the moment of the click. A negative row means that nothing is
        // selected, and printing is then given nullopt instead of an identifier read from a row
        // that does not exist.
        const int row = patientList_->selectedRow();
        const std::optional<QString> selected =
            row < 0 ? std::nullopt
                    : std::optional<QString>(patientList_->model().cell(row, PatientListModel::RecordIdColumn));
        printDisposalFormForSelection(*shared, selected, controls_.patientList);
    });
    connect(menus_.templates, &QAction::triggered, this, [shared] { openTemplateWindow(*shared); });
    connect(menus_.phrases, &QAction::triggered, this, [shared] { openPhraseSettingsWindow(*shared); });
    // The tray's 病例高级查询 clicks this button too.
    connect(controls_.advancedQuery, &QPushButton::clicked, this, [shared] { openCaseQueryWindow(*shared); });
    connect(menus_.overview, &QAction::triggered, this, [shared] { openOverviewWindow(*shared); });
}

// The client area, the timers and the tray icon were created with the window as parent, so Qt
// deletes them and nothing is released by hand.
MainWindow::~MainWindow() = default;

void MainWindow::createControls() {
    clientArea_ = new QWidget(this);
    clientArea_->setObjectName(QStringLiteral("客户区"));
    // Set once on the client area, the 16 point size is inherited by the controls in it, while the
    // menu bar, a child of the window itself, keeps the normal font.
    QFont large = font();
    large.setPointSize(16);
    clientArea_->setFont(large);
    setCentralWidget(clientArea_);
    QWidget* area = clientArea_;

    // Placed first so that the controls over them stay on top, as designed. Those controls cover them
    // whole, so they are hidden too: a screen reader must not report them as shown.
    for (QWidget* covered : std::initializer_list<QWidget*>{
             place<QGroupBox>(area, u"分组框1", QStringLiteral("请输入患者手机号或病历号")),
             place<QGroupBox>(area, u"分组框2", QStringLiteral("患者")),
             place<QLabel>(area, u"标签_热键标签", QStringLiteral("热键"))}) {
        covered->hide();
    }

    MainWindowControls& c = controls_;
    c.phoneLabel = place<QLabel>(area, u"透明标签1", QStringLiteral("患者手机号："));
    c.phoneLabel->setAttribute(Qt::WA_TranslucentBackground);
    c.searchBox = place<QLineEdit>(area, u"编辑框_搜索", QStringLiteral("患者手机号"));
    c.phoneLabel->setBuddy(c.searchBox);
    // GBK stores a digit in one byte and a Chinese character in two, so 50 bytes hold 50 digits or
    // 25 Chinese characters.
    limitToGbkBytes(*c.searchBox, 50);
    c.searchButton = button(area, u"按钮_搜索患者");
    c.newCase = button(area, u"按钮_新建病例");
    c.advancedQuery = button(area, u"按钮_病例高级查询");

    c.patientList = place<QTableView>(area, u"列表框_患者信息", QStringLiteral("患者信息"));
    // Whole rows and a single selection mean that at most one patient is chosen, which the
    // commands working on the selected row count on. Without edit triggers, typing or
    // double-clicking in a cell does not open an editor.
    c.patientList->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.patientList->setSelectionMode(QAbstractItemView::SingleSelection);
    c.patientList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.patientList->verticalHeader()->hide();

    c.loadMore = button(area, u"按钮_加载更多");
    c.addCase = button(area, u"按钮_增加病例记录");
    c.editPatient = button(area, u"按钮_修改患者基本信息");
    c.deletePatient = button(area, u"按钮_删除患者");
    c.printDisposal = button(area, u"按钮_打印处置单");
    // The search button and 加载更多 take Enter through the patient list, which owns them.
    for (QPushButton* acting : {c.newCase, c.advancedQuery, c.addCase, c.editPatient, c.deletePatient, c.printDisposal}) {
        makeEnterClick(*acting);
    }
}

// Neither timer is started here; other code reaches them through updateTimer() and doctorTimer().
// Only the update timer has its action connected at this point.
void MainWindow::createTimers() {
    updateTimer_ = new QTimer(this);
    updateTimer_->setObjectName(QStringLiteral("时钟_更新"));
    connect(updateTimer_, &QTimer::timeout, this, [this] { startUpgrader(*this); });

    doctorTimer_ = new QTimer(this);
    doctorTimer_->setObjectName(QStringLiteral("时钟_添加医师"));
}

void MainWindow::showTrayIcon() {
    // A second call changes nothing once the icon exists. On a desktop without a tray the pointer
    // stays null, so users of trayIcon() must check it, and a later call tries again.
    if (trayIcon_ || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    trayIcon_ = new QSystemTrayIcon(windowIcon(), this);
    trayIcon_->setObjectName(QStringLiteral("托盘图标"));
    trayIcon_->setToolTip(QStringLiteral("qarn病例管理系统"));
    // Attached before show(), so that the icon is already wired when the user can first click it.
    attachTrayIcon(*this, *trayIcon_);
    new TrayDuringModal(*trayIcon_);
    trayIcon_->show();
}

int MainWindow::registerHotKey() {
    return hotKey_->registerHotKey();
}

// The decision is left to mayCloseMainWindow. Ignoring the event is what keeps the window open
// after a refusal.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (mayCloseMainWindow(*this)) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Every change of the client area's size keeps the anchored controls in place.
    if (watched == clientArea_ && event->type() == QEvent::Resize) {
        // The order matters: the anchors give the starting places, the bottom row is then narrowed
        // from those, and wrapping comes last because it works on the result. When wrapping
        // reports false, the buttons may already have been moved, so the first two steps are
        // repeated to bring back the unwrapped layout.
        anchors_.apply();
        keepBottomRowApart(controls_);
        if (!wrapRowsWhenNarrow(controls_, clientArea_->width())) {
            anchors_.apply();
            keepBottomRowApart(controls_);
        }
    }
    // The resize is passed on and not swallowed, so the client area still handles its own event.
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace qarn
