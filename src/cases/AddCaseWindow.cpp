/*
 * Adds a further case to a registered patient and prints it if asked. openAddCaseWindowFor is the
 * way in: it first settles a difference between the registered age and the identity card's, then
 * builds the window and offers the last case. The constructor reads the patient's age, and save
 * copies that value into the new case, so the age has to be settled before the window is built. A
 * constructor cannot return a failure, so ready_ is set as its last step and the caller checks
 * isReady() before showing anything.
 */
#include "cases/AddCaseWindow.h"

#include "cases/CaseOpeners.h"
#include "phrases/PhraseOpeners.h"
#include "platform/Clock.h"
#include "platform/ProgramEnd.h"
#include "printing/PrintOpeners.h"
#include "records/CaseStore.h"
#include "records/ClinicRecords.h"
#include "records/IdentityCard.h"
#include "records/PatientStore.h"
#include "records/StoreFailureText.h"
#include "records/VisitTime.h"
#include "templates/TemplateOpeners.h"
#include "text/GbkText.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/UnreachableServer.h"
#include "ui/WindowPlacement.h"

#include <QDebug>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qarn {
namespace {

// Leaves the icon and the buttons at the defaults of MessageRequest.
void showPrompt(const QString& text, const QString& title) {
    MessageRequest request;
    request.text = text;
    request.title = title;
    showMessage(request);
}

}  // namespace

AddCaseWindow::AddCaseWindow(ClinicRecords& records, const QString& medicalRecordId, QWidget* parent)
    : QDialog(parent), records_(records), medicalRecordId_(medicalRecordId) {
    setObjectName(QStringLiteral("AddCaseWindow"));
    case_ = buildCaseControls(this);
    buttons_ = buildCaseButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(case_.panel, 1);
    layout->addLayout(buttons_.row);
    offerNarrowerCaseForm(*this, case_, buttons_);

    installCasePhrasePickers(records_, case_.texts);
    // The three saving buttons share save(); the command decides about the clinic name, the
    // success message and the printing.
    connect(buttons_.add, &QPushButton::clicked, this, [this] { save(Command::Add); });
    connect(buttons_.printReport, &QPushButton::clicked, this, [this] { save(Command::SaveAndPrintReport); });
    connect(buttons_.printDisposal, &QPushButton::clicked, this, [this] { save(Command::SaveAndPrintDisposal); });
    connect(buttons_.importTemplate, &QPushButton::clicked, this, [this] { importTemplateInto(records_, case_.texts); });
    connect(buttons_.cancel, &QPushButton::clicked, this, [this] {
        // Takes back the number that openAddCaseWindowFor has set; a saved case leaves it in
        // place.
        records_.currentMedicalRecordId.clear();
        reject();
    });

    applyPrintButtonSetting(case_, *buttons_.printReport, *buttons_.printDisposal, records_.settings());
    prepareVisitTime(case_, currentDateTime());
    // An unreachable server has already been reported by toldServerUnreachable, so only this
    // window is given up. Any other failure to read the doctors ends the program.
    if (const StoreStatus filled = fillDoctorList(*case_.doctor, records_); !filled) {
        if (toldServerUnreachable(filled.failureKind())) return;
        showError(QStringLiteral("医师表打开失败。"));
        endProgram(0);
        return;
    }
    if (!findPatientAndTitle()) return;
    prepareWindow(*this, QSize(1483, 763));
    ready_ = true;
}

// Returns false after telling the user why, so the constructor just stops. As with the doctors, an
// unreachable server does not end the program, while any other failure does.
bool AddCaseWindow::findPatientAndTitle() {
    const StoreResult<Patient> found = records_.store().findPatient(medicalRecordId_);
    if (!found) {
        qWarning().noquote() << found.error();
        if (toldServerUnreachable(found.failureKind())) return false;
        showError(QStringLiteral("无法读取病历号，无法设置窗口标题。"));
        endProgram(0);
        return false;
    }
    const Patient& patient = *found;
    setWindowTitle(QStringLiteral("患者：") + patient.name + QStringLiteral("；病例记录增加"));
    setAccessibleName(windowTitle());
    // Already the corrected age if the user agreed to an update in openAddCaseWindowFor, as that
    // is written before this window is built.
    patientAge_ = patient.age;
    return true;
}

void AddCaseWindow::offerLastCase() {
    const StoreResult<std::optional<CaseRecord>> read = records_.store().lastAddedCase(medicalRecordId_);
    // The server cannot be reached: the user is told, and no empty last case is offered.
    if (!read && toldServerUnreachable(read.failureKind())) return;
    const std::optional<CaseRecord> found = read.valueOr(std::nullopt);
    const CaseRecord last = found.value_or(CaseRecord{});
    MessageRequest question;
    // The limit counts GBK bytes, in which a Chinese character takes two and an ASCII character
    // one: 100 bytes hold 50 Chinese characters or 100 ASCII ones. This keeps long texts from
    // swelling the box.
    question.text = QStringLiteral("是否导入该患者最后一条病例？\r\n诊断：") +
                    cutToGbkBytes(last.texts[diagnosisText], 100) + QStringLiteral("\r\n主诉：") +
                    cutToGbkBytes(last.texts[chiefComplaintText], 100);
    question.title = QStringLiteral("提示");
    question.icon = MessageIcon::Question;
    question.buttons = MessageButtons::YesNo;
    // Without a case that was really read, a Yes leaves the form as it is.
    if (showMessage(question) != MessageAnswer::Yes || !found) return;
    // Only the texts and the doctor are taken over; visit time, treatment number and age remain
    // those of the new case.
    showCaseTexts(case_, last.texts);
    case_.doctor->setCurrentText(last.doctor);
}

// Checks the form, builds the record, stores it, announces it and then prints. Each early return
// leaves the window open with everything typed, so the user can complete the form or try again.
void AddCaseWindow::save(Command command) {
    if (command != Command::Add) askForClinicName(records_.settings());
    const CaseTexts texts = caseTextsOf(case_);
    if (allCaseTextsEmpty(texts)) {
        showPrompt(QStringLiteral("请至少输入一项患者病情后在进行添加。"), QStringLiteral("提示"));
        return;
    }
    // If the typed date and time give no valid moment, the current minute is used instead of
    // refusing the case.
    const QDateTime visitTime =
        typedVisitTime(case_.visitDate->text(), case_.hour->currentText(), case_.minute->currentText())
            .value_or(currentVisitMinute());
    CaseRecord fields;
    fields.treatmentId = case_.treatmentId->text();
    fields.texts = texts;
    fields.doctor = case_.doctor->currentText();
    fields.visitDate = storedVisitTimeText(visitTime);
    fields.medicalRecordId = medicalRecordId_;
    fields.age = patientAge_;
    if (const StoreResult<RecordKey> added = records_.store().addCase(fields); !added) {
        qWarning().noquote() << added.error();
        // An empty text means that this kind of failure has no message of its own, so the general
        // one is shown.
        const QString lost = storeFailureText(added.failureKind());
        showError(lost.isEmpty() ? QStringLiteral("病例数据添加失败！") : lost);
        return;
    }
    if (command == Command::Add) showPrompt(QStringLiteral("患者病例添加成功！"), QStringLiteral("恭喜"));
    // Sent only after addCase has succeeded, so receivers can rely on the case being stored, and
    // before any printing.
    Q_EMIT records_.events.saveCompleted();
    if (command != Command::Add) {
        // The visit time goes along as a QDateTime beside its stored text. The department is
        // passed to printing only and is not set in the stored record.
        const EnteredCase entered{fields, visitTime, case_.department->currentText()};
        // A failed read becomes an empty optional and is left to the print functions, as the case
        // itself is already stored.
        const std::optional<Patient> patient = records_.store().findPatient(fields.medicalRecordId).asOptional();
        if (command == Command::SaveAndPrintReport) {
            printEnteredCaseReport(records_, patient, entered);
        } else {
            printEnteredDisposalForm(records_, patient, entered);
        }
    }
    accept();
}

// If the patient cannot be read here, the age check is skipped; the window's constructor reads the
// patient again and reports the failure.
void openAddCaseWindowFor(ClinicRecords& records, const QString& medicalRecordId) {
    records.currentMedicalRecordId = medicalRecordId;
    if (const StoreResult<Patient> found = records.store().findPatient(medicalRecordId)) {
        const Patient& patient = *found;
        if (const auto idCardAge = idCardAgeOfRegisteredPatient(patient.idCardNo, currentDateTime().date().year())) {
            const int age = *idCardAge;
            // Ages from 0 to 151 pass, while -1 or 152 points to a wrong card number. The user is
            // then sent to correct the patient's details, and no case window opens.
            if (age < 0 || age > 151) {
                showPrompt(QStringLiteral("您的身份证号填写有误，建议修改患者个人信息。"), QStringLiteral("提示"));
                return;
            }
            // With 46 from the card and 45 registered, Yes stores 46 and No keeps 45. Either way
            // the case window follows; only a failed write stops here.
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
                    if (const StoreStatus written = records.store().writePatientAge(medicalRecordId, age); !written) {
                        qWarning().noquote() << written.error();
                        showError(QStringLiteral("写年龄错误。"));
                        return;
                    }
                    // The age as stored now, read again.
                    const int storedAge = records.store().findPatient(medicalRecordId).valueOr(patient).age;
                    showPrompt(QStringLiteral("恭喜，年龄信息已更新。\r\n当前患者") + patient.name +
                                   QStringLiteral("的年龄为：%1岁。").arg(storedAge),
                               QStringLiteral("提示"));
                }
            }
        }
    }
    AddCaseWindow window(records, medicalRecordId);
    if (!window.isReady()) return;
    // The question about the last case comes with the window on screen, so the doctor sees whose
    // case it is; the modality is set before the window first shows, as it only takes effect then.
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    window.offerLastCase();
    openModal(window);
}

}  // namespace qarn
