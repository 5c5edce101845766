#include "app/TrayAndHotKey.h"

#include "app/MainWindow.h"
#include "app/WindowSet.h"
#include "platform/GlobalHotKey.h"
#include "app/ProgramValues.h"

#include <QGuiApplication>

namespace qarn {

void handleTrayActivation(MainWindow& window, QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return;
    if (window.isVisible()) {
        hidePrograms();
    } else {
        showPrograms();
    }
}

void handleHotKey(MainWindow& window, int id) {
    if (id == 0 || id != window.values().hotKeyId) return;
    // Whether the program is on screen decides: hidden into the tray, minimized by the user or
    // maximized, it comes back in its normal state; otherwise it goes into the tray.
    if (!window.isVisible() || window.isMinimized() || window.isMaximized()) {
        showPrograms();
    } else {
        hidePrograms();
    }
}

void attachTrayIcon(MainWindow& window, QSystemTrayIcon& icon) {
    icon.setContextMenu(window.trayMenu());
    MainWindow* main = &window;
    QObject::connect(&icon, &QSystemTrayIcon::activated, &window,
                     [main](QSystemTrayIcon::ActivationReason reason) { handleTrayActivation(*main, reason); });
}

void attachTrayAndHotKey(MainWindow& window) {
    trackWindowSetOrder();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    MainWindow* main = &window;
    QObject::connect(window.hotKey(), &GlobalHotKey::pressed, &window, [main](int id) { handleHotKey(*main, id); });
}

}  // namespace qarn
