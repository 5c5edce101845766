#pragma once

#include "records/CaseRecord.h"
#include "records/Patient.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace qarn {

class Settings;

// The thirteen texts of a case report, in the order the report library takes them: title, name,
// gender, telephone, age, identity-card number, ethnic group, address, occupation, marital status,
// case text, print date (empty: none), signature switch (" ": wanted).
using CaseReportFields = std::array<QString, 13>;

// The sixteen texts of a disposal form: title, visit time, treatment number, name, gender, age,
// telephone, department, address, chief complaint, present illness, physical examination,
// diagnosis, prescription, and two that stay empty.
using DisposalFormFields = std::array<QString, 16>;

// Section 打印内容 as the case report reads it: a switch is on only when its key reads exactly "1".
struct PrintContent {
    bool treatmentNumber = false;
    bool visitDate = false;
    std::array<bool, caseTextFields.size()> caseTexts{};  // in the order of caseTextFields
    bool treatingDoctor = false;
    bool printDate = false;
    bool doctorSignature = false;
    QString prescriptionHeading;  // 处方处治标题, printed as it stands
    bool remarksTitled = false;   // 备注标题类型 "0"
};

PrintContent readPrintContent(const Settings& settings);

// The title of each form: the clinic name, possibly empty, and the form's own words.
QString caseReportTitle(const QString& clinicName);
QString disposalFormTitle(const QString& clinicName);

// A case typed into a form is printed with every switched-on section, empty or not (the untitled
// remarks aside); a stored case only with the sections that hold something.
enum class CaseOrigin { Entered, Stored };

// One case's part of the case text. The visit age, when given, follows the visit date on a line
// of its own whatever the switches say (the viewer's all-visits report).
QString caseReportSections(const PrintContent& content, const CaseRecord& visit, const QString& visitDateText,
                           CaseOrigin origin, const std::optional<int>& visitAge = std::nullopt);

// Fields 2 to 10 from a stored patient (or from the boxes of a new-case form, which hold the same
// values); the age is given apart since each entry point prints a different one.
void setPatientFields(CaseReportFields& fields, const Patient& patient, const QString& age);

// The report of a case just saved from a form: the typed visit time, and the time of printing as
// print date.
CaseReportFields composeEnteredCaseReport(const PrintContent& content, const QString& clinicName,
                                          const std::optional<Patient>& patient, const CaseRecord& visit,
                                          const QDateTime& visitTime, const QDateTime& now);

// The report of one stored case. The visit date is given as it is to be printed (the viewer shows
// dateTimeText, the query the stored text); without a case the sections and the age stay empty.
CaseReportFields composeStoredCaseReport(const PrintContent& content, const QString& clinicName, const Patient& patient,
                                         const std::optional<CaseRecord>& visit, const QString& visitDateText,
                                         const QString& printDate);

// The viewer's report of every visit: the patient's current age, then each case in turn with its
// own age.
CaseReportFields composeAllVisitsReport(const PrintContent& content, const QString& clinicName, const Patient& patient,
                                        const QList<CaseRecord>& visits, const QString& printDate);

// The disposal form of a case just saved from a form.
DisposalFormFields composeEnteredDisposalForm(const QString& clinicName, const std::optional<Patient>& patient,
                                              const CaseRecord& visit, const QDateTime& visitTime,
                                              const QString& department);

// The disposal form of a stored case; a patient or case that was not found leaves its fields empty.
DisposalFormFields composeStoredDisposalForm(const QString& clinicName, const QString& visitTimeText,
                                             const QString& treatmentNumber, const QString& department,
                                             const std::optional<Patient>& patient,
                                             const std::optional<CaseRecord>& visit);

// A text as the report library takes it. Our texts are Unicode already, so this is plain UTF-8
// and keeps every character, those outside GBK included.
QByteArray toUtf8Text(const QString& text);

}  // namespace qarn
