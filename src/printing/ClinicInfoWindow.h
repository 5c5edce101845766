#pragma once

#include "records/ClinicSettings.h"
#include "printing/ClinicInfo.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qarn {

// Where the user enters the clinic's name, short name, telephone, organisation code and legal
// representative. Shown at its designed size (it is not scaled).
class ClinicInfoWindow : public QDialog {
    Q_OBJECT
public:
    explicit ClinicInfoWindow(const Settings& settings, QWidget* parent = nullptr);

private:
    void save();
    ClinicInfo enteredInfo() const;

    Settings settings_;
    QLineEdit* nameBox_ = nullptr;
    QLineEdit* shortNameBox_ = nullptr;
    QLineEdit* phoneBox_ = nullptr;
    QLineEdit* codeBox_ = nullptr;
    QLineEdit* legalBox_ = nullptr;
};


}  // namespace qarn
