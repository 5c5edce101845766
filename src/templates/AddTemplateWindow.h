#pragma once

#include "records/CaseRecord.h"

#include <QDialog>
#include <cstdint>
#include <array>

class QPushButton;
class QTextEdit;

namespace qarn {

struct ClinicRecords;

// 添加病例模板: a new template, or (for a template's stable id) the template edited.
class AddTemplateWindow : public QDialog {
    Q_OBJECT

public:
    // templateKey 0 adds a template; any other key edits that template.
    AddTemplateWindow(ClinicRecords& records, std::int64_t templateKey, QWidget* parent = nullptr);

    bool editing() const { return templateKey_ != 0; }
    // False when the template to edit could not be read from an unreachable server (the user was
    // told); the window is then not opened.
    bool isReady() const { return ready_; }
    void save();

private:
    void buildControls();

    ClinicRecords& records_;
    const std::int64_t templateKey_;
    QTextEdit* titleBox_ = nullptr;
    std::array<QTextEdit*, caseTextFields.size()> texts_{};
    QPushButton* saveButton_ = nullptr;
    bool ready_ = true;
};

}  // namespace qarn
