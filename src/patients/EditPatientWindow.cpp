#include "patients/EditPatientWindow.h"

#include "backup/AutoBackup.h"
#include "platform/Clock.h"
#include "platform/ProgramEnd.h"
#include "ui/Messages.h"
#include "ui/ProgramValues.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qarn {

EditPatientWindow::EditPatientWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("EditPatientWindow"));
    setWindowTitle(QStringLiteral("修改患者基本信息"));
    setAccessibleName(windowTitle());
    patient_ = buildPatientControls(this, 2);
    saveButton_ = makeButton(this, QStringLiteral("按钮_确定修改"), QStringLiteral("确定修改"));
    cancelButton_ = makeButton(this, QStringLiteral("按钮_取消"), QStringLiteral("取消"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(patient_.panel, 1);
    layout->addLayout(buttons);

    for (QLineEdit* box : {patient_.name, patient_.occupation, patient_.address, patient_.idCardNo}) {
        applySharedEditFormat(*box);
    }
    patient_.age->addItems(numberTexts(1, 150));
    whenFocusLeaves(*patient_.idCardNo, [this] { setAgeFromIdCard(patient_, currentDateTime().date().year()); });
    connect(saveButton_, &QPushButton::clicked, this, &EditPatientWindow::save);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    if (!findPatientByRecordId(program().currentMedicalRecordId)) {
        showError(QStringLiteral("无法跳到记录号。"));
        endProgram(0);
        return;
    }
    showPatientFields(patient_, readCurrentPatient());
    prepareWindow(*this, QSize(1103, 445));
    ready_ = true;
}

void EditPatientWindow::save() {
    // Nothing is checked: an empty name or telephone number is stored as typed.
    switch (updatePatientData(program().currentMedicalRecordId, patientFieldsOf(patient_))) {
        case PatientUpdate::NotFound:
            showError(QStringLiteral("无法修改个人信息，因为无法将数据库指针移动至修改的字段。"));
            endProgram(0);
            return;
        case PatientUpdate::Failed:
            showError(QStringLiteral("修改患者基本信息失败。错误点：窗口_修改患者基本信息，修改过程。"));
            return;
        case PatientUpdate::Done:
            break;
    }
    MessageRequest request;
    request.text = QStringLiteral("患者基本信息修改成功！");
    request.title = QStringLiteral("恭喜");
    showMessage(request);
    runAfterSaveBackup();
    accept();
}

}  // namespace qarn
