/*
 * Removes a patient with all cases after two questions, and plays the cue and reports success only
 * when the store did so. The patient is read first because the questions show the name; a failed
 * read, a No or a failed deletion ends the run with false.
 */
#include "patients/PatientDeletion.h"

#include "records/ClinicRecords.h"
#include "records/PatientStore.h"
#include "records/StoreFailureText.h"
#include "ui/Messages.h"
#include "ui/SoundCues.h"

#include <QDebug>

namespace qarn {
namespace {

bool confirm(const QString& text, const QString& title) {
    return confirmDestruction(text, title, MessageIcon::Information);
}

}  // namespace

bool deletePatientAfterConfirmation(ClinicRecords& records, const QString& medicalRecordId) {
    // Set before the lookup and the questions, so this number stays the current one even when
    // nothing is deleted.
    records.currentMedicalRecordId = medicalRecordId;
    const StoreResult<Patient> patient = records.store().findPatient(medicalRecordId);
    if (!patient) {
        qWarning().noquote() << patient.error();
        showError(QStringLiteral("为查询到患者。"), QStringLiteral("信息："));
        return false;
    }
    const QString name = patient->name;
    // The || asks the second question only after a Yes to the first; a No to either returns before
    // the deletion.
    if (!confirm(QStringLiteral("您确定要删除患者 ") + name +
                     QStringLiteral(" 吗？\r\n此操作将会删除该患者的全部个人信息及其全部的病例信息，且不可恢复。"),
                 QStringLiteral("删除警告！")) ||
        !confirm(QStringLiteral("再度确认：\r\n您确定删除患者 ") + name + QStringLiteral(" 吗？"),
                 QStringLiteral("删除确认！"))) {
        return false;
    }
    const DeletionResult deleted = records.store().deletePatientWithCases(medicalRecordId);
    if (!deleted.ok()) qWarning().noquote() << deleted.error;
    // A failure kind with its own text is told here and skips the stage messages below.
    if (const QString told = storeFailureText(deleted.kind, true); !deleted.ok() && !told.isEmpty()) {
        showError(told, QStringLiteral("提示"));
        return false;
    }
    switch (deleted.failure) {
        case DeletionFailure::Patient:
            showError(QStringLiteral("删除个人信息失败。"));
            return false;
        case DeletionFailure::Cases:
        case DeletionFailure::Commit:
            showError(QStringLiteral("患者病例数据删除失败。"));
            return false;
        case DeletionFailure::None:
            break;
    }
    playCue(QStringLiteral("删除成功.WAV"));
    MessageRequest done;
    done.text = QStringLiteral("删除成功！");
    done.title = QStringLiteral("恭喜");
    showMessage(done);
    return true;
}

}  // namespace qarn
