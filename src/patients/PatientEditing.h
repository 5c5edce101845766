#pragma once

class QAbstractItemView;
class QPushButton;

namespace qarn {

struct ClinicRecords;

// MainWindow's patient buttons and the list whose selected row they act on.
struct PatientEditingControls {
    QAbstractItemView* list = nullptr;
    QPushButton* newCase = nullptr;        // 按钮_新建病例
    QPushButton* addCase = nullptr;        // 按钮_增加病例记录
    QPushButton* editPatient = nullptr;    // 按钮_修改患者基本信息
    QPushButton* deletePatient = nullptr;  // 按钮_删除患者
};

// Connects the patient buttons to the patient and case windows. Called once.
void attachPatientEditing(ClinicRecords& records, const PatientEditingControls& controls);

// Opens NewCaseWindow modally after checking that the patient table opens (MainWindow's
// button and the tray item); the program ends when it does not.
void openNewCaseWindow(ClinicRecords& records);

}  // namespace qarn
