#pragma once

#include "records/CaseRecord.h"
#include "records/Patient.h"
#include "records/PatientStore.h"
#include "ui/Messages.h"

#include <QDateTime>
#include <QString>

namespace qarn {

struct ClinicRecords;

// The three saving buttons of NewCaseWindow; they differ in questions, transactions and messages.
enum class NewCaseCommand { Add, SaveAndPrintReport, SaveAndPrintDisposal };

// Everything NewCaseWindow's form holds, read from its controls.
struct NewCaseInput {
    Patient patient;       // number and first diagnosis are filled by the save
    CaseRecord firstCase;  // visit date, number and age are filled by the save
    QString dateText;       // 编辑框_就诊日期
    QString hourText;
    QString minuteText;
    QString department;  // 组合框_科室
};

enum class NewCaseOutcome {
    Saved,     // stored; the window prints (print buttons) and closes
    Invalid,   // name or telephone number missing; the name box gets the focus
    Declined,  // the print confirmation was answered No
    Failed,    // a write failed; its message was shown
};

struct NewCaseResult {
    NewCaseOutcome outcome = NewCaseOutcome::Failed;
    QDateTime visitTime;
    CaseRecord savedCase;  // the case as stored, when saved
};

// Runs one saving button's steps up to (not including) the printing: questions, the
// existing-patient lookup, the writes, the announcement of the changed patients, sound, message and
// after-save backup.
NewCaseResult saveNewCase(ClinicRecords& records, NewCaseCommand command, NewCaseInput input);

// The error box for a failed save: which button, whether the case went to an existing patient.
MessageRequest newCaseFailureMessage(NewCaseCommand command, bool existingPatient, const SaveResult& result);

}  // namespace qarn
