/*
 * Carries out a save from the new-case form: it asks its questions, checks the input, looks for a
 * patient already stored, then writes either a case for that patient or a new patient with a first
 * case. A refused question, missing input or a failure ends the run early, and the outcome tells
 * the window whether to stay open. The result starts as Failed and turns to Saved only at the end,
 * so returning it in between reports a failure. When a write fails, newCaseFailureMessage picks
 * the box to show.
 */
#include "patients/NewCaseSave.h"

#include "records/ClinicSettings.h"
#include "platform/ProgramEnd.h"
#include "printing/PrintOpeners.h"
#include "records/ClinicRecords.h"
#include "records/RecordNumbers.h"
#include "records/StoreFailureText.h"
#include "records/VisitTime.h"
#include "ui/SoundCues.h"
#include "ui/UnreachableServer.h"

#include <QDebug>

namespace qarn {
namespace {

MessageRequest errorBox(const QString& text, const QString& title = QStringLiteral("信息：")) {
    MessageRequest request;
    request.text = text;
    request.title = title;
    request.icon = MessageIcon::Error;
    return request;
}

bool askQuestion(const QString& text) {
    MessageRequest request;
    request.text = text;
    request.title = QStringLiteral("提示");
    request.icon = MessageIcon::Question;
    request.buttons = MessageButtons::YesNo;
    return showMessage(request) == MessageAnswer::Yes;
}

// The texts that differ between the three buttons, in the order Add, report, disposal form.
QString byCommand(NewCaseCommand command, const char16_t* add, const char16_t* report, const char16_t* disposal) {
    // There is no default, so a compiler can warn when a command is added; the empty text below
    // covers a value outside the enum.
    switch (command) {
        case NewCaseCommand::Add:
            return QString::fromUtf16(add);
        case NewCaseCommand::SaveAndPrintReport:
            return QString::fromUtf16(report);
        case NewCaseCommand::SaveAndPrintDisposal:
            return QString::fromUtf16(disposal);
    }
    return {};
}

void showSuccess(const QString& text) {
    playCue(QStringLiteral("添加成功.WAV"));
    MessageRequest request;
    request.text = text;
    request.title = QStringLiteral("恭喜");
    showMessage(request);
}

}  // namespace

// A text for the failure kind wins over the stage. Otherwise a new patient's message depends on
// the stage, the rollback and partly the button: CaseWrite with a failed rollback under
// SaveAndPrintReport gives "病例添加时写病例表回滚事务失败。", while the same stage without a failed rollback
// gives writeCaseFailed for every button.
MessageRequest newCaseFailureMessage(NewCaseCommand command, bool existingPatient, const SaveResult& result) {
    const QString writeCaseFailed = QStringLiteral("病例数据添加失败！");
    // A broken connection to the server: the user learns whether the case was stored.
    if (const QString lost = storeFailureText(result.kind); !lost.isEmpty()) return errorBox(lost);
    if (existingPatient) {
        switch (result.failure) {
            case SaveFailure::Begin:
                return errorBox(QStringLiteral("添加病例时开始事务失败。"));
            case SaveFailure::Commit:
                return errorBox(QStringLiteral("提交事务失败"));
            // For an existing patient the remaining stages share one message unless the rollback
            // failed; the button plays no part.
            default:
                return result.rollbackFailed ? errorBox(QStringLiteral("回滚事务失败。"))
                                             : errorBox(writeCaseFailed, QStringLiteral("错误"));
        }
    }
    switch (result.failure) {
        case SaveFailure::Begin:
            return errorBox(
                byCommand(command, u"开始事务失败，无法添加病例。", u"添加病例时开始事务失败", u"开始事务失败。"));
        case SaveFailure::PatientWrite:
            if (!result.rollbackFailed)
                return errorBox(QStringLiteral("个人信息数据库添加失败。"), QStringLiteral("错误"));
            return errorBox(byCommand(command, u"回滚事务失败。", u"添加病例时回滚事务失败。", u"回滚个人事务失败。"));
        case SaveFailure::CaseWrite:
            if (!result.rollbackFailed) return errorBox(writeCaseFailed, QStringLiteral("错误"));
            return errorBox(byCommand(command, u"在添加病例时回滚事务失败。", u"病例添加时写病例表回滚事务失败。",
                                      u"添加病例时回滚事务失败。"));
        case SaveFailure::Commit:
            return errorBox(
                byCommand(command, u"提交事务失败。", u"添加病例时提交事务失败，病例添加失败。", u"提交事务失败。"));
        case SaveFailure::None:
            break;
    }
    return {};
}

NewCaseResult saveNewCase(ClinicRecords& records, NewCaseCommand command, NewCaseInput input) {
    const Patient& patient = input.patient;
    const bool printing = command != NewCaseCommand::Add;
    if (printing) {
        askForClinicName(records.settings());
        const QString question =
            command == NewCaseCommand::SaveAndPrintReport
                ? QStringLiteral("是否要打印并保存患者") + patient.name + QStringLiteral("的病例？")
                : QStringLiteral("是否要保存患者") + patient.name + QStringLiteral("的病例及打印处置单？");
        // The confirmation comes before the input check, so an empty name with a No gives
        // Declined, not Invalid.
        if (!askQuestion(question)) return {NewCaseOutcome::Declined, {}, {}};
    }
    if (patient.name.isEmpty() || patient.phone.isEmpty()) {
        MessageRequest request;
        request.text = QStringLiteral("患者姓名或手机号不可为空，请输入。");
        request.title = QStringLiteral("错误");
        showMessage(request);
        return {NewCaseOutcome::Invalid, {}, {}};
    }
    NewCaseResult result;
    // Typed fields that yield no time fall back to the current minute.
    result.visitTime = typedVisitTime(input.dateText, input.hourText, input.minuteText).value_or(currentVisitMinute());
    CaseRecord& firstCase = input.firstCase;
    firstCase.visitDate = storedVisitTimeText(result.visitTime);
    firstCase.age = patient.age;
    if (command == NewCaseCommand::SaveAndPrintDisposal) {
        // The department is kept for the next disposal form whether or not the save succeeds.
        Settings settings = records.settings();
        settings.write(settingkeys::printSection, settingkeys::department, input.department);
    }

    RecordStore& store = records.store();
    // Not knowing whether the patient is already kept, a save that reached a reconnected server
    // could keep them twice: nothing is saved, and the user is told to try again.
    const std::optional<std::optional<QString>> lookedUp = valueToShow(
        store.findExistingPatient(patient.name, patient.phone, patient.idCardNo), std::optional<QString>());
    // There are two levels: an empty outer value means the lookup gave no answer and ends the
    // save, an empty inner one means no such patient was found.
    if (!lookedUp) return result;
    const std::optional<QString> found = *lookedUp;
    // The question comes up only after a match; a No stores a further patient under a new number.
    const bool existing =
        found &&
        askQuestion(QStringLiteral("该患者已存在。\r\n点击 “是” 将病例内容增加至原有患者。\r\n点击 “否” "
                                   "新建患者并添加病例到新患者。"));
    SaveResult saved;
    if (existing) {
        firstCase.medicalRecordId = *found;
        saved = store.addCaseToExistingPatient(firstCase, !printing);
    } else {
        // The patient and the case must carry the same new number, or the case would not belong to
        // the patient. The patient reference above sees these changes, since it refers to
        // input.patient.
        input.patient.medicalRecordId = makeUnusedMedicalRecordId(store);
        input.patient.fullSection = firstCase.texts[diagnosisText];
        firstCase.medicalRecordId = input.patient.medicalRecordId;
        saved = store.addPatientWithFirstCase(input.patient, firstCase);
    }
    if (!saved.ok()) {
        qWarning().noquote() << saved.error;
        showMessage(newCaseFailureMessage(command, existing, saved));
        // One combination ends the program: the report button, a new patient, a failed case write
        // and no failed rollback. Other failed writes only return, and the window stays open.
        const bool endsProgram = command == NewCaseCommand::SaveAndPrintReport && !existing &&
                                 saved.failure == SaveFailure::CaseWrite && !saved.rollbackFailed;
        if (endsProgram) endProgram(0);
        return result;
    }

    // The print buttons get no success message here; their printing follows in the window.
    if (!printing) {
        showSuccess(existing ? QStringLiteral("患者 ") + patient.name + QStringLiteral(" 病例增加成功！")
                             : QStringLiteral("患者病例添加成功！"));
    }
    if (!existing) Q_EMIT records.events.saveCompleted();
    result.outcome = NewCaseOutcome::Saved;
    result.savedCase = firstCase;
    return result;
}

}  // namespace qarn
