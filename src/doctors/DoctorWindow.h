#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace qarn {

struct ClinicRecords;

// 医师管理: add, list, copy and delete the clinic's doctors. The list follows every change of the
// doctors.
class DoctorWindow : public QDialog {
    Q_OBJECT

public:
    explicit DoctorWindow(ClinicRecords& records, QWidget* parent = nullptr);

    void addDoctor();
    void copyDoctor();
    void deleteDoctor();

    // The title bar, the system menu and Escape come here: with no doctor stored the user must
    // add one or end the program. "关闭" closes without this check.
    void reject() override;

private:
    void buildControls();
    void reloadList();
    int selectedRow() const;

    ClinicRecords& records_;
    QLineEdit* nameBox_ = nullptr;
    QComboBox* genderBox_ = nullptr;
    QLineEdit* phoneBox_ = nullptr;
    QLineEdit* employeeIdBox_ = nullptr;
    QLineEdit* idCardBox_ = nullptr;
    QPlainTextEdit* specialtyBox_ = nullptr;
    QTableWidget* list_ = nullptr;
    // The listed doctors' stable ids, row by row.
    std::vector<std::int64_t> keys_;
};


}  // namespace qarn
