#pragma once

#include "records/CaseRecord.h"
#include "records/Patient.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

class QWidget;

namespace qarn {

class Settings;
struct ClinicRecords;

// A case typed in NewCaseWindow or AddCaseWindow and saved just before it is printed.
struct EnteredCase {
    CaseRecord record;
    QDateTime visitTime;  // the typed date with the chosen hour and minute, seconds 0
    QString department;   // the text of 组合框_科室
};

// The report printer library's file, which must lie beside the program.
QString reportLibraryFileName();

// The question every print command asks first when the clinic name is empty; on Yes the
// clinic information window is opened. The command goes on whatever the answer.
void askForClinicName(const Settings& settings);

// Print commands of the saving case windows, called once the case is stored (the clinic name was
// asked for before the save). The patient's fields stay empty when there is no patient.
void printEnteredCaseReport(ClinicRecords& records, const std::optional<Patient>& patient, const EnteredCase& entered);
void printEnteredDisposalForm(ClinicRecords& records, const std::optional<Patient>& patient,
                              const EnteredCase& entered);

// The case viewer's 打印/导出: the case with that stable id, or every visit of the patient when
// the key is 0, with the viewer's print date. Asks for the clinic name, then
// whether to print. A missing patient ends the program.
void printStoredCaseReport(ClinicRecords& records, const QString& medicalRecordId, std::int64_t caseKey,
                           const QString& printDate);

// The case query's print of its selected row: the row's case-record number, its case's stable id
// and the query's print date. The query window asks askForClinicName and then checks that
// a row is selected before it calls this. Makes the row's patient the current one and leaves it
// so; prints the stored visit time as stored; asks whether to print; a missing patient ends the
// program.
void printQueryCaseReport(ClinicRecords& records, const QString& medicalRecordId, std::int64_t caseKey,
                          const QString& printDate);

// MainWindow's 打印处置单: asks for the clinic name, then opens DisposalFormWindow for the patient
// whose case-record number the patient list's selected row holds; with no row selected it says so
// and gives the list the focus.
void printDisposalFormForSelection(ClinicRecords& records, const std::optional<QString>& selectedMedicalRecordId,
                                   QWidget* patientList);

// Opens DisposalFormWindow modally for the patient, who becomes the current one.
int openDisposalFormWindow(ClinicRecords& records, const QString& medicalRecordId);

// Opens PrintSettingsWindow modally; returns QDialog::Accepted when saved.
int openPrintSettingsWindow(ClinicRecords& records);

// Opens ClinicInfoWindow on the settings file modally and waits until it closes; returns
// QDialog::Accepted when saved.
int openClinicInfoWindow(const Settings& settings);

}  // namespace qarn
