#include "patients/NewCaseWindow.h"

#include "platform/Clock.h"
#include "platform/ProgramEnd.h"
#include "templates/TemplatePicker.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qarn {

NewCaseWindow::NewCaseWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NewCaseWindow"));
    setWindowTitle(QStringLiteral("新建病例"));
    setAccessibleName(windowTitle());

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("分隔条1"));
    splitter_->setAccessibleName(QStringLiteral("分隔条"));
    splitter_->setChildrenCollapsible(false);
    patient_ = buildPatientControls(splitter_, 1);
    case_ = buildCaseControls(splitter_);
    splitter_->addWidget(patient_.panel);
    splitter_->addWidget(case_.panel);
    splitter_->setStretchFactor(1, 1);
    // Dragging the bar moves nothing; it only complains.
    splitter_->handle(1)->installEventFilter(this);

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
    layout->addWidget(splitter_, 1);
    layout->addLayout(buttons);

    installCasePhrasePickers(case_);
    whenFocusLeaves(*patient_.idCardNo, [this] { setAgeFromIdCard(patient_, currentDateTime().date().year()); });
    connect(addButton_, &QPushButton::clicked, this, [this] { save(NewCaseCommand::Add); });
    connect(printReportButton_, &QPushButton::clicked, this, [this] { save(NewCaseCommand::SaveAndPrintReport); });
    connect(printDisposalButton_, &QPushButton::clicked, this, [this] { save(NewCaseCommand::SaveAndPrintDisposal); });
    connect(importButton_, &QPushButton::clicked, this, [this] { importTemplateInto(*this); });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    prepareWindow(*this, QSize(1560, 836));
    applyPrintButtonSetting(case_, *printReportButton_, *printDisposalButton_);
    prepareTimer_.setSingleShot(true);
    prepareTimer_.setInterval(300);
    connect(&prepareTimer_, &QTimer::timeout, this, &NewCaseWindow::prepareLists);
    prepareTimer_.start();
}

void NewCaseWindow::prepareLists() {
    prepareTimer_.stop();
    patient_.age->addItems(numberTexts(1, 150));
    patient_.age->setCurrentIndex(30);
    const QDateTime now = currentDateTime();
    prepareVisitTime(case_, now);
    for (QWidget* box : {static_cast<QWidget*>(patient_.idCardNo), static_cast<QWidget*>(patient_.address),
                         static_cast<QWidget*>(patient_.occupation)}) {
        applySharedEditFormat(*box);
    }
    if (!fillDoctorList(*case_.doctor)) {
        showError(QStringLiteral("医师表打开失败。"));
        endProgram(0);
        return;
    }
    prepared_ = true;
}

bool NewCaseWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != splitter_->handle(1)) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            splitterWarned_ = false;
            return true;
        case QEvent::MouseMove:
            if (!splitterWarned_ && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
                splitterWarned_ = true;
                MessageRequest request;
                request.text = QStringLiteral("求求你不要动我，我会很疼的！");
                request.title = QStringLiteral("彩蛋");
                showMessage(request);
            }
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            return false;
    }
}

NewCaseInput NewCaseWindow::readForm() const {
    NewCaseInput input;
    input.patient = patientFieldsOf(patient_);
    input.firstCase.treatmentId = case_.treatmentId->text();
    input.firstCase.texts = caseTextsOf(case_);
    input.firstCase.doctor = case_.doctor->currentText();
    input.dateText = case_.visitDate->text();
    input.hourText = case_.hour->currentText();
    input.minuteText = case_.minute->currentText();
    input.department = case_.department->currentText();
    return input;
}

PrintedPatient NewCaseWindow::printedPatient() const {
    PrintedPatient printed;
    printed.name = patient_.name->text();
    printed.gender = patient_.gender->currentText();
    printed.phone = patient_.phone->text();
    printed.age = patient_.age->currentText();
    printed.idCardNo = patient_.idCardNo->text();
    printed.nation = patient_.nation->currentText();
    printed.address = patient_.address->text();
    printed.occupation = patient_.occupation->text();
    printed.maritalStatus = patient_.maritalStatus->currentText();
    return printed;
}

EnteredCase NewCaseWindow::enteredCase(const QDateTime& visitTime) const {
    EnteredCase entered;
    entered.treatmentId = case_.treatmentId->text();
    entered.texts = caseTextsOf(case_);
    entered.doctor = case_.doctor->currentText();
    entered.visitTime = visitTime;
    entered.department = case_.department->currentText();
    return entered;
}

void NewCaseWindow::save(NewCaseCommand command) {
    const NewCaseResult result = saveNewCase(command, readForm());
    if (result.outcome == NewCaseOutcome::Invalid) patient_.name->setFocus();
    if (result.outcome != NewCaseOutcome::Saved) return;
    if (command == NewCaseCommand::SaveAndPrintReport) {
        printEnteredCaseReport(printedPatient(), enteredCase(result.visitTime));
    } else if (command == NewCaseCommand::SaveAndPrintDisposal) {
        printEnteredDisposalForm(printedPatient(), enteredCase(result.visitTime));
    }
    accept();
}

}  // namespace qarn
