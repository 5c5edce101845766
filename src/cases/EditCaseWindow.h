#pragma once

#include <QDialog>
#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace qarn {

// Changes the case named by selectedCaseRecordNo of the patient named by currentMedicalRecordId.
class EditCaseWindow : public QDialog {
public:
    explicit EditCaseWindow(QWidget* parent = nullptr);

private:
    void buildControls();
    void prepare();
    void save();

    QLineEdit* treatmentId_ = nullptr;
    QComboBox* doctor_ = nullptr;
    QLineEdit* visitDate_ = nullptr;
    QComboBox* hour_ = nullptr;
    QComboBox* minute_ = nullptr;
    QComboBox* age_ = nullptr;
    std::array<QTextEdit*, 9> texts_{};
    QPushButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* templateButton_ = nullptr;
};

// Opens EditCaseWindow modally; its openers read their lists again when it has closed.
void openEditCaseWindow();

}  // namespace qarn
