/*
 * Loads one stored patient into a form and writes the edited values back under the same record
 * number. The constructor builds the controls first, then reads the patient, and sets ready_ only
 * after the form is filled, so a caller tests isReady() before showing the window. save() closes
 * the dialog after a stored change or when the patient was deleted elsewhere; other failed writes
 * leave it open, and a record number that is not found ends the program.
 */
#include "patients/EditPatientWindow.h"

#include "phrases/PhraseOpeners.h"
#include "platform/Clock.h"
#include "platform/ProgramEnd.h"
#include "records/ClinicRecords.h"
#include "records/PatientStore.h"
#include "records/StoreFailureText.h"
#include "ui/EditFormat.h"
#include "ui/FormControls.h"
#include "ui/Messages.h"
#include "ui/NarrowArrangements.h"
#include "ui/WindowPlacement.h"

#include <QDebug>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qarn {

EditPatientWindow::EditPatientWindow(ClinicRecords& records, const QString& medicalRecordId, QWidget* parent)
    : QDialog(parent), records_(records), medicalRecordId_(medicalRecordId) {
    setObjectName(QStringLiteral("EditPatientWindow"));
    setWindowTitle(QStringLiteral("修改患者基本信息"));
    setAccessibleName(windowTitle());
    patient_ = buildPatientControls(this, 2);
    installPhrasePicker(records_, *patient_.address, addressPhraseCategory);
    saveButton_ = makeEnterButton(this, QStringLiteral("按钮_确定修改"), QStringLiteral("确定修改"), formButtonSize);
    cancelButton_ = makeEnterButton(this, QStringLiteral("按钮_取消"), QStringLiteral("取消"), formButtonSize);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(patient_.panel, 1);
    layout->addLayout(buttons);
    // The cast gives null when the panel's layout is not a grid; the form then gets no
    // single-column arrangement.
    if (auto* grid = qobject_cast<QGridLayout*>(patient_.panel->layout())) offerSingleColumn(*this, *grid);

    for (QLineEdit* box : {patient_.name, patient_.occupation, patient_.address, patient_.idCardNo}) {
        applySharedEditFormat(*box);
    }
    patient_.age->addItems(numberTexts(1, 150));
    whenFocusLeaves(*patient_.idCardNo, [this] { setAgeFromIdCard(patient_, currentDateTime().date().year()); });
    connect(saveButton_, &QPushButton::clicked, this, &EditPatientWindow::save);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    const StoreResult<Patient> stored = records_.store().findPatientForEditing(medicalRecordId_);
    if (!stored) {
        qWarning().noquote() << stored.error();
        showError(QStringLiteral("无法跳到记录号。"));
        endProgram(0);
        // endProgram can return, so the constructor has to stop itself here; ready_ stays false.
        return;
    }
    showPatient(patient_, *stored);
    prepareWindow(*this, QSize(1103, 445));
    ready_ = true;
}

void EditPatientWindow::save() {
    // Nothing is checked: an empty name or telephone number is stored as typed.
    const PatientUpdateResult updated = records_.store().updatePatient(medicalRecordId_, patientOf(patient_));
    if (updated.outcome != PatientUpdate::Done) qWarning().noquote() << updated.error;
    switch (updated.outcome) {
        case PatientUpdate::NotFound:
            showError(QStringLiteral("无法修改个人信息，因为无法将数据库指针移动至修改的字段。"));
            endProgram(0);
            return;
        case PatientUpdate::Failed:
            // A failure kind with its own text is handled here and returns; an empty text falls
            // through to the general message below, which keeps the form as typed.
            if (const QString told = storeFailureText(updated.kind); !told.isEmpty()) {
                showError(told);
                // Another workstation got there first: the patient as stored now replaces the form.
                if (updated.kind == StoreFailure::ChangedElsewhere) {
                    // If this second read fails too, the typed values stay in the form.
                    if (const StoreResult<Patient> fresh = records_.store().findPatientForEditing(medicalRecordId_))
                        showPatient(patient_, *fresh);
                } else if (updated.kind == StoreFailure::DeletedElsewhere) {
                    // Nothing is left to edit, so the dialog closes as if cancelled.
                    reject();
                }
                return;
            }
            showError(QStringLiteral("修改患者基本信息失败。错误点：窗口_修改患者基本信息，修改过程。"));
            return;
        case PatientUpdate::Done:
            break;
    }
    MessageRequest request;
    request.text = QStringLiteral("患者基本信息修改成功！");
    request.title = QStringLiteral("恭喜");
    showMessage(request);
    // Sent only after a stored change, and before accept(), so directly connected slots run while
    // the dialog is still open.
    Q_EMIT records_.events.saveCompleted();
    accept();
}

}  // namespace qarn
