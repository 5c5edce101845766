#pragma once

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;

namespace qarn {

struct ClinicRecords;

// What a case report holds, whether its print date may be edited and whether the case windows
// offer their print buttons: section 打印内容 shown and written. No caption text; shown at its
// designed size (it is not scaled).
class PrintSettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit PrintSettingsWindow(ClinicRecords& records, QWidget* parent = nullptr);

private:
    void buildControls();
    void showStoredValues();
    void save();

    ClinicRecords& records_;
    // The fifteen check boxes with their keys, in the window's order.
    struct Switch {
        QCheckBox* box;
        QString key;
    };
    std::vector<Switch> switches_;
    QComboBox* remarksHeading_ = nullptr;
    QComboBox* printDateEditing_ = nullptr;
    QComboBox* prescriptionHeading_ = nullptr;
};

}  // namespace qarn
