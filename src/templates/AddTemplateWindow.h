#pragma once

#include "records/CaseRecord.h"

#include <QDialog>
#include <array>

class QPushButton;
class QTextEdit;

namespace qarn {

struct ClinicRecords;

// 添加病例模板: a new template, or (for a template's record number) the template edited.
class AddTemplateWindow : public QDialog {
    Q_OBJECT

public:
    // templateNumber 0 adds a template; any other number edits that record of case_templates.
    AddTemplateWindow(ClinicRecords& records, int templateNumber, QWidget* parent = nullptr);

    bool editing() const { return templateNumber_ != 0; }
    void save();

private:
    void buildControls();

    ClinicRecords& records_;
    const int templateNumber_;
    QTextEdit* titleBox_ = nullptr;
    std::array<QTextEdit*, caseTextFields.size()> texts_{};
    QPushButton* saveButton_ = nullptr;
};

}  // namespace qarn
