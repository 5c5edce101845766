#pragma once

#include "records/CaseRecord.h"
#include "records/Patient.h"

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QWidget;

// The form controls shared by the patient and case windows (new case, added case, edited case,
// edited patient), named as every one of them names them.
namespace qarn {

class Settings;
struct ClinicRecords;

const QStringList& nationNames();      // the 57 ethnic groups in their fixed order
const QStringList& departmentNames();  // the eight departments

// The personal-data boxes, named as every patient window names them.
struct PatientControls {
    QWidget* panel = nullptr;
    QLineEdit* name = nullptr;
    QComboBox* gender = nullptr;
    QComboBox* age = nullptr;  // holds only "0" until the window appends 1..150
    QComboBox* nation = nullptr;
    QComboBox* maritalStatus = nullptr;
    QLineEdit* phone = nullptr;
    QLineEdit* idCardNo = nullptr;
    QLineEdit* address = nullptr;
    QLineEdit* occupation = nullptr;
};
// Lays the boxes out in `columns` label-and-box pairs per row.
PatientControls buildPatientControls(QWidget* parent, int columns);
Patient patientOf(const PatientControls& controls);
void showPatient(const PatientControls& controls, const Patient& patient);
// Selects the age that the ID-card number gives, when it gives one (-1 clears the box).
void setAgeFromIdCard(const PatientControls& controls, int currentYear);

// The case boxes of the new-case and added-case windows.
struct CaseControls {
    QWidget* panel = nullptr;
    QLineEdit* treatmentId = nullptr;
    std::array<QTextEdit*, caseTextFields.size()> texts{};  // 编辑框_主诉 … 编辑框_备注, in column order
    QComboBox* doctor = nullptr;
    QLineEdit* visitDate = nullptr;
    QComboBox* hour = nullptr;
    QComboBox* minute = nullptr;
    QComboBox* department = nullptr;
    QLabel* departmentLabel = nullptr;
};
CaseControls buildCaseControls(QWidget* parent);
CaseTexts caseTextsOf(const CaseControls& controls);
void showCaseTexts(const CaseControls& controls, const CaseTexts& texts);
// Today's date in the date box, the hour and minute lists filled with now selected.
void prepareVisitTime(const CaseControls& controls, const QDateTime& now);
// The doctors' names in record order, the first selected; false when `doctors` cannot be opened.
bool fillDoctorList(QComboBox& doctors, ClinicRecords& records);
// Shows or hides the two print buttons and the department box by the print setting; when
// shown, the department box starts with the department used last.
void applyPrintButtonSetting(const CaseControls& controls, QPushButton& printReport, QPushButton& printDisposal,
                             const Settings& settings);

// The size of the form windows' buttons, which also act on Enter.
inline constexpr QSize formButtonSize{160, 60};

// The buttons of the new-case and added-case windows in their row: import on the left; add, the
// two prints and cancel on the right.
struct CaseButtons {
    QHBoxLayout* row = nullptr;
    QPushButton* add = nullptr;
    QPushButton* printReport = nullptr;
    QPushButton* printDisposal = nullptr;
    QPushButton* importTemplate = nullptr;
    QPushButton* cancel = nullptr;
};
CaseButtons buildCaseButtons(QWidget* parent);
// On a screen too narrow for them: the case boxes one to a row, then the buttons on two lines.
void offerNarrowerCaseForm(QWidget& window, const CaseControls& controls, const CaseButtons& buttons);

}  // namespace qarn
