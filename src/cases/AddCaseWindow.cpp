#include "cases/AddCaseWindow.h"

#include "backup/AutoBackup.h"
#include "platform/Clock.h"
#include "platform/ProgramEnd.h"
#include "printing/CasePrinting.h"
#include "templates/TemplatePicker.h"
#include "text/GbkText.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/ProgramValues.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qarn {
namespace {

void showPrompt(const QString& text, const QString& title) {
    MessageRequest request;
    request.text = text;
    request.title = title;
    showMessage(request);
}

}  // namespace

AddCaseWindow::AddCaseWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AddCaseWindow"));
    case_ = buildCaseControls(this);
    addButton_ = makeButton(this, QStringLiteral("按钮_确定添加"), QStringLiteral("确定添加"));
    printReportButton_ = makeButton(this, QStringLiteral("按钮_保存并打印病例"), QStringLiteral("打印病例"));
    printDisposalButton_ = makeButton(this, QStringLiteral("按钮_保存并打印处置单"), QStringLiteral("打印处置单"));
    importButton_ = makeButton(this, QStringLiteral("按钮_导入病例模板"), QStringLiteral("导入病例模板"));
    cancelButton_ = makeButton(this, QStringLiteral("按钮_取消"), QStringLiteral("取消"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(importButton_);
    buttons->addStretch(1);
    for (QPushButton* button : {addButton_, printReportButton_, printDisposalButton_, cancelButton_}) {
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(case_.panel, 1);
    layout->addLayout(buttons);

    installCasePhrasePickers(case_);
    connect(addButton_, &QPushButton::clicked, this, [this] { save(Command::Add); });
    connect(printReportButton_, &QPushButton::clicked, this, [this] { save(Command::SaveAndPrintReport); });
    connect(printDisposalButton_, &QPushButton::clicked, this, [this] { save(Command::SaveAndPrintDisposal); });
    connect(importButton_, &QPushButton::clicked, this, [this] { importTemplateInto(*this); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        program().currentMedicalRecordId.clear();
        reject();
    });

    applyPrintButtonSetting(case_, *printReportButton_, *printDisposalButton_);
    prepareVisitTime(case_, currentDateTime());
    if (!fillDoctorList(*case_.doctor)) {
        showError(QStringLiteral("医师表打开失败。"));
        endProgram(0);
        return;
    }
    if (!findPatientAndTitle()) return;
    prepareWindow(*this, QSize(1483, 763));
    ready_ = true;
    offerLastCase();
}

bool AddCaseWindow::findPatientAndTitle() {
    if (!findPatientByRecordId(program().currentMedicalRecordId)) {
        showError(QStringLiteral("无法读取病历号，无法设置窗口标题。"));
        endProgram(0);
        return false;
    }
    const PatientFields patient = readCurrentPatient();
    setWindowTitle(QStringLiteral("患者：") + patient.name + QStringLiteral("；病例记录增加"));
    setAccessibleName(windowTitle());
    patientAge_ = patient.age;
    return true;
}

void AddCaseWindow::offerLastCase() {
    CaseFields last;
    const bool found = findLastAddedCase(program().currentMedicalRecordId, last);
    MessageRequest question;
    question.text = QStringLiteral("是否导入该患者最后一条病例？\r\n诊断：") +
                    cutToGbkBytes(last.texts[diagnosisText], 100) + QStringLiteral("\r\n主诉：") +
                    cutToGbkBytes(last.texts[chiefComplaintText], 100);
    question.title = QStringLiteral("提示");
    question.icon = MessageIcon::Question;
    question.buttons = MessageButtons::YesNo;
    if (showMessage(question) != MessageAnswer::Yes || !found) return;
    showCaseTexts(case_, last.texts);
    case_.doctor->setCurrentText(last.doctor);
}

void AddCaseWindow::save(Command command) {
    if (command != Command::Add) askForClinicName();
    const CaseTexts texts = caseTextsOf(case_);
    if (allCaseTextsEmpty(texts)) {
        showPrompt(QStringLiteral("请至少输入一项患者病情后在进行添加。"), QStringLiteral("提示"));
        return;
    }
    const QDateTime visitTime =
        composeVisitDateTime(case_.visitDate->text(), case_.hour->currentText(), case_.minute->currentText());
    CaseFields fields;
    fields.treatmentId = case_.treatmentId->text();
    fields.texts = texts;
    fields.doctor = case_.doctor->currentText();
    fields.visitDate =
        composeVisitTime(case_.visitDate->text(), case_.hour->currentText(), case_.minute->currentText());
    fields.medicalRecordId = program().currentMedicalRecordId;
    fields.age = patientAge_;
    if (!addCaseRecord(fields)) {
        showError(QStringLiteral("病例数据添加失败！"));
        return;
    }
    if (command == Command::Add) showPrompt(QStringLiteral("患者病例添加成功！"), QStringLiteral("恭喜"));
    runAfterSaveBackup();
    if (command != Command::Add) {
        EnteredCase entered;
        entered.treatmentId = fields.treatmentId;
        entered.texts = texts;
        entered.doctor = fields.doctor;
        entered.visitTime = visitTime;
        entered.department = case_.department->currentText();
        const PrintedPatient patient = printedPatientOfRecord(fields.medicalRecordId);
        if (command == Command::SaveAndPrintReport) {
            printEnteredCaseReport(patient, entered);
        } else {
            printEnteredDisposalForm(patient, entered);
        }
    }
    accept();
}

void openAddCaseWindowFor(const QString& medicalRecordId) {
    program().currentMedicalRecordId = medicalRecordId;
    if (findPatientByRecordId(medicalRecordId)) {
        const PatientFields patient = readCurrentPatient();
        if (const auto idCardAge = idCardAgeOfRegisteredPatient(patient.idCardNo, currentDateTime().date().year())) {
            const int age = *idCardAge;
            if (age < 0 || age > 151) {
                showPrompt(QStringLiteral("您的身份证号填写有误，建议修改患者个人信息。"), QStringLiteral("提示"));
                return;
            }
            if (age != patient.age) {
                MessageRequest question;
                question.text =
                    QStringLiteral("您的身份证年龄为：%1岁,个人信息登记年龄为：%2岁。\r\n是否更新个人信息年龄？")
                        .arg(age)
                        .arg(patient.age);
                question.title = QStringLiteral("提示");
                question.icon = MessageIcon::Question;
                question.buttons = MessageButtons::YesNo;
                if (showMessage(question) == MessageAnswer::Yes) {
                    if (!writeAgeOfCurrentPatient(age)) {
                        showError(QStringLiteral("写年龄错误。"));
                        return;
                    }
                    showPrompt(QStringLiteral("恭喜，年龄信息已更新。\r\n当前患者") + patient.name +
                                   QStringLiteral("的年龄为：%1岁。").arg(program().cursor.readInt(patientcolumn::age)),
                               QStringLiteral("提示"));
                }
            }
        }
    }
    AddCaseWindow window;
    if (!window.isReady()) return;
    openModal(window);
}

}  // namespace qarn
