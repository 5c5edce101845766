#pragma once

#include "cases/CaseStore.h"

#include <QDateTime>
#include <QString>

namespace qarn {

// The personal data printed on a case report or a disposal form, already as texts
// (gender "男"/"女", age in decimals, marital status as its word).
struct PrintedPatient {
    QString name;
    QString gender;
    QString phone;
    QString age;
    QString idCardNo;
    QString nation;
    QString address;
    QString occupation;
    QString maritalStatus;
};

// A case typed in NewCaseWindow or AddCaseWindow and saved just before it is printed.
struct EnteredCase {
    QString treatmentId;
    CaseTexts texts;
    QString doctor;
    QDateTime visitTime;  // the typed date with the chosen hour and minute, seconds 0
    QString department;   // the text of 组合框_科室
};

// The question every print command asks first when the clinic name is empty; on Yes the
// clinic information window is opened. The command goes on whatever the answer.
void askForClinicName();

// The patient with that case-record number as printed; all texts empty when not found.
PrintedPatient printedPatientOfRecord(const QString& medicalRecordId);

// Print commands of the saving case windows, called once the case is stored.
void printEnteredCaseReport(const PrintedPatient& patient, const EnteredCase& entered);
void printEnteredDisposalForm(const PrintedPatient& patient, const EnteredCase& entered);

}  // namespace qarn
