#pragma once

#include "app/MainMenus.h"
#include "ui/LayoutAnchors.h"

#include <QIcon>
#include <QMainWindow>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTableView;
class QTimer;

namespace qarn {

class GlobalHotKey;
class PatientListController;
struct ProgramValues;

// MainWindow's controls in its client area.
struct MainWindowControls {
    QLabel* phoneLabel = nullptr;  // 透明标签1
    QLineEdit* searchBox = nullptr;
    QPushButton* searchButton = nullptr;
    QPushButton* newCase = nullptr;
    QPushButton* advancedQuery = nullptr;
    QTableView* patientList = nullptr;
    QPushButton* loadMore = nullptr;
    QPushButton* addCase = nullptr;
    QPushButton* editPatient = nullptr;
    QPushButton* deletePatient = nullptr;
    QPushButton* printDisposal = nullptr;
};

// The program's icon, which the main window and its tray icon show.
QIcon programIcon();

// The program's main window: the patient list in the middle, search at the top, the patient's
// actions at the bottom. It only places its controls and menus; the behaviour lives with the
// subsystems that own each control, and the start-up sequence in Startup.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(ProgramValues& values, QWidget* parent = nullptr);
    ~MainWindow() override;

    ProgramValues& values() { return values_; }
    const MainWindowControls& controls() const { return controls_; }
    const MainMenus& menus() const { return menus_; }
    PatientListController& patientList() { return *patientList_; }

    // The client area: the controls' coordinates are relative to it.
    QWidget* clientArea() const { return clientArea_; }
    LayoutAnchors& anchors() { return anchors_; }

    QTimer* updateTimer() const { return updateTimer_; }
    QTimer* doctorTimer() const { return doctorTimer_; }
    QAction* fuzzyNameItem() const { return menus_.fuzzyNameItem; }
    QAction* fuzzyNumberItem() const { return menus_.fuzzyNumberItem; }
    QMenu* patientListMenu() const { return menus_.patientListMenu; }
    QMenu* trayMenu() const { return menus_.trayMenu; }

    // Shows the tray icon with the program's tip; nothing when the desktop has no tray.
    void showTrayIcon();
    QSystemTrayIcon* trayIcon() const { return trayIcon_; }

    // Registers Ctrl+Shift+comma; returns the identifier, 0 when it failed.
    int registerHotKey();
    GlobalHotKey* hotKey() const { return hotKey_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Asks before closing (the exit command does not); closing ends the program.
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createTimers();
    void attachControllers();

    ProgramValues& values_;
    MainWindowControls controls_;
    MainMenus menus_;
    PatientListController* patientList_ = nullptr;
    QWidget* clientArea_ = nullptr;
    LayoutAnchors anchors_;
    QTimer* updateTimer_ = nullptr;
    QTimer* doctorTimer_ = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr;
    GlobalHotKey* hotKey_ = nullptr;
};

}  // namespace qarn
