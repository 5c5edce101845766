#pragma once

#include <QSystemTrayIcon>

namespace qarn {

class MainWindow;

// A left click on the tray icon hides a visible program and shows a hidden one. A double click
// arrives as a click followed by a double click, so it hides and shows again; the right button's
// menu is shown by the icon itself.
void handleTrayActivation(MainWindow& window, QSystemTrayIcon::ActivationReason reason);

// The hot key with the registered identifier: a hidden, minimized or maximized MainWindow brings the
// program back in its normal size, a visible normal one hides it. Any other identifier is ignored.
void handleHotKey(MainWindow& window, int id);

// Gives the tray icon its menu "托盘菜单" and its clicks.
void attachTrayIcon(MainWindow& window, QSystemTrayIcon& icon);

// Connects the hot key, notes the order in which the window set opens, and keeps the program running
// while all its windows are hidden (a closing message box must not end it then).
void attachTrayAndHotKey(MainWindow& window);

}  // namespace qarn
