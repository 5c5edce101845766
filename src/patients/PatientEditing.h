#pragma once

class QMainWindow;

namespace qarn {

// Connects MainWindow's 按钮_新建病例, 按钮_增加病例记录, 按钮_修改患者基本信息 and
// 按钮_删除患者 (found by object name) to the patient and case windows. Called once.
void attachPatientEditing(QMainWindow& mainWindow);

// Opens NewCaseWindow modally after checking that the patient table opens (MainWindow's
// button and the tray item); the program ends when it does not.
void openNewCaseWindow();

}  // namespace qarn
