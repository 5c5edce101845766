#pragma once

#include "records/CaseRecord.h"
#include "records/Patient.h"

#include <QDateTime>
#include <QString>

namespace qarn {

class Settings;
struct ClinicRecords;

// A case typed in NewCaseWindow or AddCaseWindow and saved just before it is printed.
struct EnteredCase {
    CaseRecord record;
    QDateTime visitTime;  // the typed date with the chosen hour and minute, seconds 0
    QString department;   // the text of 组合框_科室
};

// The question every print command asks first when the clinic name is empty; on Yes the
// clinic information window is opened. The command goes on whatever the answer.
void askForClinicName(const Settings& settings);

// Print commands of the saving case windows, called once the case is stored.
void printEnteredCaseReport(ClinicRecords& records, const Patient& patient, const EnteredCase& entered);
void printEnteredDisposalForm(ClinicRecords& records, const Patient& patient, const EnteredCase& entered);

// Opens ClinicInfoWindow on the settings file modally and waits until it closes; returns
// QDialog::Accepted when saved.
int openClinicInfoWindow(const Settings& settings);

}  // namespace qarn
