#include "printing/PrintOpeners.h"

#include "records/ClinicSettings.h"
#include "platform/Clock.h"
#include "platform/ProgramEnd.h"
#include "printing/ReportLibrary.h"
#include "records/CaseStore.h"
#include "records/ClinicRecords.h"
#include "records/PatientStore.h"
#include "records/ReportFields.h"
#include "text/DateTexts.h"
#include "ui/Messages.h"
#include "ui/UnreachableServer.h"

#include <QDebug>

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

// The patient a stored report is printed for; without one the program ends, unless the server could
// not be reached, which is told.
std::optional<Patient> requirePatient(ClinicRecords& records, const QString& medicalRecordId) {
    StoreResult<Patient> patient = records.store().findPatient(medicalRecordId);
    if (!patient) {
        qWarning().noquote() << patient.error();
        if (!toldServerUnreachable(patient.failureKind())) reportMissingPatient();
    }
    return patient.asOptional();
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

void printStoredCaseReport(ClinicRecords& records, const QString& medicalRecordId, std::int64_t caseKey,
                           const QString& printDate) {
    askForClinicName(records.settings());
    const QString clinic = clinicName(records);
    RecordStore& store = records.store();
    const std::optional<Patient> patient = requirePatient(records, medicalRecordId);
    if (!patient) return;
    // A server that cannot be reached is told, and no report lacking its cases is printed.
    QList<CaseRecord> visits;
    if (caseKey == 0) {
        const std::optional<QList<CaseRecord>> cases = valueToShow(store.patientCases(medicalRecordId), {});
        if (!cases) return;
        visits = *cases;
    } else if (const StoreResult<CaseRecord> visit = store.findCase(caseKey)) {
        visits.append(*visit);
    } else {
        toldServerUnreachable(visit.failureKind());
    }
    const PrintContent content = readPrintContent(records.settings());
    if (caseKey == 0) {
        printAfterQuestion(records, composeAllVisitsReport(content, clinic, *patient, visits, printDate));
    } else if (!visits.isEmpty()) {
        printAfterQuestion(records, composeStoredCaseReport(content, clinic, *patient, visits.first(),
                                                            dateTimeText(visits.first().visitDate), printDate));
    }
}

void printQueryCaseReport(ClinicRecords& records, const QString& medicalRecordId, std::int64_t caseKey,
                          const QString& printDate) {
    records.currentMedicalRecordId = medicalRecordId;
    const QString clinic = clinicName(records);
    const std::optional<Patient> patient = requirePatient(records, medicalRecordId);
    if (!patient) return;
    // A row whose case is gone still prints the patient, without case sections; a case the server
    // could not give is told, and nothing is printed.
    const StoreResult<CaseRecord> read = records.store().findCase(caseKey);
    if (!read && toldServerUnreachable(read.failureKind())) return;
    const std::optional<CaseRecord>& visit = read.asOptional();
    printAfterQuestion(records, composeStoredCaseReport(readPrintContent(records.settings()), clinic, *patient, visit,
                                                        visit ? visit->visitDate : QString(), printDate));
}

}  // namespace qarn
