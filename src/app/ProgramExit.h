#pragma once

#include <QString>

namespace qarn {

class MainWindow;

// The question asked before MainWindow closes through its close button, Alt+F4 or the system menu.
QString closeQuestion();

// "退出": closes the database, makes the exit backup when it is due, removes the tray icon and
// closes MainWindow without asking, which ends the program.
void exitProgram(MainWindow& window);

// MainWindow's can-be-closed step: asks unless the exit command is closing it. When it may close,
// the will-be-destroyed steps run and the program's event loop ends; returns whether it may close.
bool mayCloseMainWindow(MainWindow& window);

// Will be destroyed, run once however MainWindow goes: the database closed (again does nothing),
// the exit backup when still due, the tray icon removed.
void mainWindowWillBeDestroyed(MainWindow& window);

}  // namespace qarn
