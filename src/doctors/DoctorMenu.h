#pragma once

class QMainWindow;

namespace qarn {

// Connects MainWindow's menu item 选项_医师管理 to DoctorWindow. MainWindow calls this once when created.
void attachDoctorMenu(QMainWindow& mainWindow);

}  // namespace qarn
