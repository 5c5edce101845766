#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>
#include <QString>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace qarn {

struct ClinicRecords;

// Prints the disposal form of one of the patient's stored cases: the cases are listed in record
// order, the treatment number follows the current row and may be typed over, the department and
// the visit time are the user's. Shown at its designed size (it is not scaled).
class DisposalFormWindow : public QDialog {
    Q_OBJECT
public:
    DisposalFormWindow(ClinicRecords& records, const QString& medicalRecordId, QWidget* parent = nullptr);

private:
    void buildControls();
    void fillCaseList();
    void print();
    int selectedRow() const;
    // The stable id of the row's case; 0 when there is no such row.
    std::int64_t caseKeyOfRow(int row) const;

    ClinicRecords& records_;
    const QString medicalRecordId_;
    QTableWidget* caseList_ = nullptr;
    QLineEdit* treatmentNumber_ = nullptr;
    QComboBox* department_ = nullptr;
    QLineEdit* visitTime_ = nullptr;
    // The listed cases' stable ids, row by row.
    std::vector<std::int64_t> caseKeys_;
};

}  // namespace qarn
