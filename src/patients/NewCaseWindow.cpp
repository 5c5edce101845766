/*
 * Builds the form for a new patient and first case and passes its content to saveNewCase. The
 * constructor puts patient and case on either side of a fixed splitter and starts a timer;
 * prepareLists then fills the ages, the visit time and the doctors. A saving button runs save(),
 * which reads the form and acts on the outcome: a missing name or telephone number moves the focus
 * to the name, other failures just leave the window open, and a stored case is printed if asked
 * for and closes the window.
 */
#include "patients/NewCaseWindow.h"

#include "phrases/PhraseOpeners.h"
#include "platform/Clock.h"
#include "platform/ProgramEnd.h"
#include "printing/PrintOpeners.h"
#include "records/ClinicRecords.h"
#include "templates/TemplateOpeners.h"
#include "ui/EditFormat.h"
#include "ui/FormControls.h"
#include "ui/Messages.h"
#include "ui/NarrowArrangements.h"
#include "ui/WindowPlacement.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qarn {

NewCaseWindow::NewCaseWindow(ClinicRecords& records, QWidget* parent) : QDialog(parent), records_(records) {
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
    // The order fixes the indexes: the case is widget 1, and handle(1) is the bar between the two.
    splitter_->addWidget(case_.panel);
    // Extra width goes to widget 1, the case.
    splitter_->setStretchFactor(1, 1);
    // Dragging the bar moves nothing; it only complains.
    splitter_->handle(1)->installEventFilter(this);

    buttons_ = buildCaseButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter_, 1);
    layout->addLayout(buttons_.row);
    // A narrow screen shows the patient's data above the case, not beside it.
    offerNarrowerArrangement(*this, [this] { splitter_->setOrientation(Qt::Vertical); });
    offerNarrowerCaseForm(*this, case_, buttons_);

    installPhrasePicker(records_, *patient_.address, addressPhraseCategory);
    installCasePhrasePickers(records_, case_.texts);
    whenFocusLeaves(*patient_.idCardNo, [this] { setAgeFromIdCard(patient_, currentDateTime().date().year()); });
    connect(buttons_.add, &QPushButton::clicked, this, [this] { save(NewCaseCommand::Add); });
    connect(buttons_.printReport, &QPushButton::clicked, this, [this] { save(NewCaseCommand::SaveAndPrintReport); });
    connect(buttons_.printDisposal, &QPushButton::clicked, this,
            [this] { save(NewCaseCommand::SaveAndPrintDisposal); });
    connect(buttons_.importTemplate, &QPushButton::clicked, this, [this] { importTemplateInto(records_, case_.texts); });
    connect(buttons_.cancel, &QPushButton::clicked, this, &QDialog::reject);

    prepareWindow(*this, QSize(1560, 836));
    applyPrintButtonSetting(case_, *buttons_.printReport, *buttons_.printDisposal, records_.settings());
    // The timer fires once from the event loop, so the constructor returns before the doctors are
    // read.
    prepareTimer_.setSingleShot(true);
    prepareTimer_.setInterval(300);
    connect(&prepareTimer_, &QTimer::timeout, this, &NewCaseWindow::prepareLists);
    prepareTimer_.start();
}

void NewCaseWindow::prepareLists() {
    prepareTimer_.stop();
    patient_.age->addItems(numberTexts(1, 150));
    // Index 30 is the 31st entry, age 31 in a list from 1 to 150.
    patient_.age->setCurrentIndex(30);
    const QDateTime now = currentDateTime();
    prepareVisitTime(case_, now);
    for (QWidget* box : {static_cast<QWidget*>(patient_.idCardNo), static_cast<QWidget*>(patient_.address),
                         static_cast<QWidget*>(patient_.occupation)}) {
        applySharedEditFormat(*box);
    }
    // Without the doctors the program ends and prepared_ stays false.
    if (!fillDoctorList(*case_.doctor, records_)) {
        showError(QStringLiteral("医师表打开失败。"));
        endProgram(0);
        return;
    }
    prepared_ = true;
}

// Returning true swallows the event, so the bar gets no press and cannot start a drag; types not
// listed, such as painting, return false and reach it.
bool NewCaseWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != splitter_->handle(1)) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            splitterWarned_ = false;
            return true;
        case QEvent::MouseMove:
            if (!splitterWarned_ && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
                // Set before the box opens, because its event loop can deliver more moves, which
                // would open further boxes. The next press clears it.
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
    input.patient = patientOf(patient_);
    input.firstCase.treatmentId = case_.treatmentId->text();
    input.firstCase.texts = caseTextsOf(case_);
    input.firstCase.doctor = case_.doctor->currentText();
    input.dateText = case_.visitDate->text();
    input.hourText = case_.hour->currentText();
    input.minuteText = case_.minute->currentText();
    input.department = case_.department->currentText();
    return input;
}

void NewCaseWindow::save(NewCaseCommand command) {
    // saveNewCase works on its own copy of the form, so what it fills in, such as the record
    // number, comes back only through the result.
    const NewCaseResult result = saveNewCase(records_, command, readForm());
    if (result.outcome == NewCaseOutcome::Invalid) patient_.name->setFocus();
    if (result.outcome != NewCaseOutcome::Saved) return;
    // Printing comes before accept(), with the form still filled in; the visit time is the one
    // that was stored, even where the typed fields gave none.
    if (command != NewCaseCommand::Add) {
        // Printed as typed, whether the case went to this patient or to an existing one.
        const EnteredCase entered{result.savedCase, result.visitTime, case_.department->currentText()};
        if (command == NewCaseCommand::SaveAndPrintReport) {
            printEnteredCaseReport(records_, patientOf(patient_), entered);
        } else {
            printEnteredDisposalForm(records_, patientOf(patient_), entered);
        }
    }
    accept();
}

}  // namespace qarn
