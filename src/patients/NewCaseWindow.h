#pragma once

#include "patients/NewCaseSave.h"
#include "ui/CaseFormControls.h"

#include <QDialog>
#include <QTimer>

class QSplitter;

namespace qarn {

struct ClinicRecords;

// A new patient's personal data and first case, saved in one transaction.
class NewCaseWindow : public QDialog {
    Q_OBJECT
public:
    explicit NewCaseWindow(ClinicRecords& records, QWidget* parent = nullptr);

    // True once the lists have been filled (300 ms after creation).
    bool isPrepared() const { return prepared_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepareLists();
    void save(NewCaseCommand command);
    NewCaseInput readForm() const;

    ClinicRecords& records_;
    PatientControls patient_;
    CaseControls case_;
    QSplitter* splitter_ = nullptr;
    CaseButtons buttons_;
    QTimer prepareTimer_;
    bool prepared_ = false;
    bool splitterWarned_ = false;
};

}  // namespace qarn
