#include "printing/PrintOpeners.h"

#include "datastore/SettingsKeys.h"
#include "platform/Clock.h"
#include "platform/ProgramEnd.h"
#include "printing/ReportLibrary.h"
#include "records/CaseStore.h"
#include "records/ClinicRecords.h"
#include "records/PatientStore.h"
#include "records/ReportFields.h"
#include "text/DateTexts.h"
#include "ui/Messages.h"

namespace qarn {
namespace {

// Read after the clinic-name question, so a name entered there is printed at once.
QString clinicName(const ClinicRecords& records) {
    return records.settings().read(settingkeys::clinicSection, settingkeys::clinicName);
}

// The viewer's and the query's last word before printing; true for OK.
bool confirmPrint(const QString& patientName) {
    MessageRequest question;
    question.text = QStringLiteral("确定要打印患者“") + patientName + QStringLiteral("”吗？");
    question.title = QStringLiteral("提示");
    question.icon = MessageIcon::Question;
    question.buttons = MessageButtons::OkCancel;
    return showMessage(question) == MessageAnswer::Ok;
}

// A stored report's patient is gone: the program ends.
void reportMissingPatient() {
    showError(QStringLiteral("未找到个人数据！"), QStringLiteral("错误"));
    endProgram(0);
}

// The patient a stored report is printed for; without one the program ends.
std::optional<Patient> requirePatient(ClinicRecords& records, const QString& medicalRecordId) {
    std::optional<Patient> patient = findPatient(records.cursor, records.database, medicalRecordId);
    if (!patient) reportMissingPatient();
    return patient;
}

void printAfterQuestion(ClinicRecords& records, const CaseReportFields& fields) {
    if (confirmPrint(fields[1])) callPrintReport(records.runDirectory, fields);
}

}  // namespace

void printEnteredCaseReport(ClinicRecords& records, const std::optional<Patient>& patient, const EnteredCase& entered) {
    const CaseReportFields fields =
        composeEnteredCaseReport(readPrintContent(records.settings()), clinicName(records), patient, entered.record,
                                 entered.visitTime, currentDateTime());
    callPrintReport(records.runDirectory, fields);
}

void printEnteredDisposalForm(ClinicRecords& records, const std::optional<Patient>& patient,
                              const EnteredCase& entered) {
    const DisposalFormFields fields =
        composeEnteredDisposalForm(clinicName(records), patient, entered.record, entered.visitTime, entered.department);
    callPrintTreatmentReport(records.runDirectory, fields);
}

void printStoredCaseReport(ClinicRecords& records, const QString& medicalRecordId, int caseRecordNo,
                           const QString& printDate) {
    askForClinicName(records.settings());
    const QString clinic = clinicName(records);
    std::optional<Patient> patient;
    QList<CaseRecord> visits;
    {
        // The file is locked once for all the rows rather than once per column read.
        const ReadTransaction reading(records.database);
        patient = findPatient(records.cursor, records.database, medicalRecordId);
        if (patient) {
            if (caseRecordNo == 0) {
                visits = readPatientCases(records.cursor, records.database, medicalRecordId);
            } else if (std::optional<CaseRecord> visit = readCaseAt(records.cursor, records.database, caseRecordNo)) {
                visits.append(*visit);
            }
        }
    }
    if (!patient) {
        reportMissingPatient();
        return;
    }
    const PrintContent content = readPrintContent(records.settings());
    if (caseRecordNo == 0) {
        printAfterQuestion(records, composeAllVisitsReport(content, clinic, *patient, visits, printDate));
    } else if (!visits.isEmpty()) {
        printAfterQuestion(records, composeStoredCaseReport(content, clinic, *patient, visits.first(),
                                                            dateTimeText(visits.first().visitDate), printDate));
    }
}

void printQueryCaseReport(ClinicRecords& records, const QString& medicalRecordId, int caseRecordNo,
                          const QString& printDate) {
    records.currentMedicalRecordId = medicalRecordId;
    const QString clinic = clinicName(records);
    const std::optional<Patient> patient = requirePatient(records, medicalRecordId);
    if (!patient) return;
    // A row whose case is gone still prints the patient, without case sections.
    const std::optional<CaseRecord> visit = readCaseAt(records.cursor, records.database, caseRecordNo);
    printAfterQuestion(records, composeStoredCaseReport(readPrintContent(records.settings()), clinic, *patient, visit,
                                                        visit ? visit->visitDate : QString(), printDate));
}

}  // namespace qarn
