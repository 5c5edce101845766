#pragma once

#include "records/CaseRecord.h"
#include "records/StoreResult.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace qarn {

struct ClinicRecords;

// Changes one case of a patient: the case with that stable id, stored again under the patient's
// case-record number.
class EditCaseWindow : public QDialog {
    Q_OBJECT

public:
    EditCaseWindow(ClinicRecords& records, const QString& medicalRecordId, std::int64_t caseKey,
                   QWidget* parent = nullptr);

    // False when the case could not be read from an unreachable server (the user was told); the
    // window is then not opened.
    bool isReady() const { return ready_; }

private:
    void buildControls();
    void prepare();
    // Fills the form from the case read; false, leaving the form as it was, when the server could
    // not be reached (the user was told).
    bool showStoredCase(const StoreResult<CaseRecord>& stored);
    void save();
    // The texts of the date box and the hour and minute lists.
    QStringList visitTimeBoxes() const;

    ClinicRecords& records_;
    const QString medicalRecordId_;
    const std::int64_t caseKey_;
    QString storedVisitDate_;
    QStringList openedVisitTime_;
    QLineEdit* treatmentId_ = nullptr;
    QComboBox* doctor_ = nullptr;
    QLineEdit* visitDate_ = nullptr;
    QComboBox* hour_ = nullptr;
    QComboBox* minute_ = nullptr;
    QComboBox* age_ = nullptr;
    std::array<QTextEdit*, caseTextFields.size()> texts_{};
    QPushButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* templateButton_ = nullptr;
    bool ready_ = false;
};

// Opens EditCaseWindow modally; its openers read their lists again when it has closed. False when
// the case could not be read from an unreachable server and the window was not opened.
bool openEditCaseWindow(ClinicRecords& records, const QString& medicalRecordId, std::int64_t caseKey);

}  // namespace qarn
