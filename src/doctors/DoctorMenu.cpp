/*
 * Finds the menu action by its object name among the main window's children; without one, nothing
 * is connected.
 */
#include "doctors/DoctorMenu.h"

#include "doctors/DoctorWindow.h"

#include <QAction>
#include <QMainWindow>

namespace qarn {

void attachDoctorMenu(QMainWindow& mainWindow) {
    if (auto* action = mainWindow.findChild<QAction*>(QStringLiteral("选项_医师管理"))) {
        QObject::connect(action, &QAction::triggered, action, [] { openDoctorWindow(); });
    }
}

}  // namespace qarn
