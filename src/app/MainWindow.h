#pragma once

#include "ui/LayoutAnchors.h"

#include <QMainWindow>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace qarn {

class GlobalHotKey;

// The program's main window: the patient list in the middle, search at the top, the patient's
// actions at the bottom. It only places its controls and menus; the behaviour lives with the
// subsystems that own each control, and the start-up sequence in Startup.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The client area: the controls' coordinates are relative to it.
    QWidget* clientArea() const { return clientArea_; }
    LayoutAnchors& anchors() { return anchors_; }

    QTimer* updateTimer() const { return updateTimer_; }
    QTimer* doctorTimer() const { return doctorTimer_; }
    QAction* fuzzyNameItem() const { return fuzzyNameItem_; }
    QAction* fuzzyNumberItem() const { return fuzzyNumberItem_; }
    QMenu* patientListMenu() const { return patientListMenu_; }
    QMenu* trayMenu() const { return trayMenu_; }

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

    QWidget* clientArea_ = nullptr;
    LayoutAnchors anchors_;
    QTimer* updateTimer_ = nullptr;
    QTimer* doctorTimer_ = nullptr;
    QAction* fuzzyNameItem_ = nullptr;
    QAction* fuzzyNumberItem_ = nullptr;
    QMenu* patientListMenu_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr;
    GlobalHotKey* hotKey_ = nullptr;
};

}  // namespace qarn
