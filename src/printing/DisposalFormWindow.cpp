/*
 * Lets the user pick one of a patient's cases, adjust the treatment number, department and visit
 * time, and print a disposal form from them. The constructor builds and connects the controls
 * before it fills the list, so selecting the first row also copies its treatment number into the
 * box. Printing takes the boxes as they stand and reads the patient and the case again from the
 * store. caseKeys_ ties each table row to its case.
 */
#include "printing/DisposalFormWindow.h"

#include "records/ClinicSettings.h"
#include "platform/Clock.h"
#include "printing/PrintOpeners.h"
#include "printing/ReportLibrary.h"
#include "records/CaseStore.h"
#include "records/ClinicRecords.h"
#include "records/PatientStore.h"
#include "records/ReportFields.h"
#include "text/DateTexts.h"
#include "ui/CaseFormControls.h"
#include "ui/DateEditCheck.h"
#include "ui/EditFormat.h"
#include "ui/EnterAsClick.h"
#include "ui/FormControls.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/UnreachableServer.h"
#include "ui/WindowPlacement.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qarn {
namespace {

// Headings, widths and the cells in fillCaseList follow this order by position, so a moved column
// has to move in all of them.
enum ListColumn { DiagnosisColumn, VisitDateColumn, ChiefComplaintColumn, TreatmentNumberColumn, RecordNoColumn };

constexpr int boxHeight = 48;
constexpr QSize buttonSize(240, 72);

}  // namespace

DisposalFormWindow::DisposalFormWindow(ClinicRecords& records, const QString& medicalRecordId, QWidget* parent)
    : QDialog(parent), records_(records), medicalRecordId_(medicalRecordId) {
    setObjectName(QStringLiteral("DisposalFormWindow"));
    setWindowTitle(QStringLiteral("打印处置单"));
    setAccessibleName(windowTitle());
    QFont large = font();
    large.setPointSize(16);
    setFont(large);
    // Has to come first, as the steps below use the controls it creates.
    buildControls();

    applySharedEditFormat(*treatmentNumber_);
    applySharedEditFormat(*visitTime_);
    fillCaseList();
    // Makes the row current, which fires the handler connected in buildControls and fills the
    // treatment number.
    if (caseList_->rowCount() > 0) caseList_->selectRow(0);
    // The box is editable, so a stored department that is not among the listed names is shown as
    // well.
    department_->setEditText(records_.settings().read(settingkeys::printSection, settingkeys::department));
    visitTime_->setText(chineseDateMinuteText(currentDateTime()));
    placeWindow(*this, QSize(1084, 709));
}

void DisposalFormWindow::buildControls() {
    caseList_ = new QTableWidget(0, 5, this);
    caseList_->setObjectName(QStringLiteral("列表框_基础病例信息"));
    caseList_->setAccessibleName(QStringLiteral("基础病例信息"));
    caseList_->setHorizontalHeaderLabels({QStringLiteral("诊断："), QStringLiteral("就诊日期："),
                                          QStringLiteral("主诉："), QStringLiteral("诊疗号："), QString()});
    caseList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    caseList_->setSelectionMode(QAbstractItemView::SingleSelection);
    caseList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    caseList_->verticalHeader()->hide();
    const int widths[] = {350, 400, 300, 350, 50};
    for (int column = 0; column < 5; ++column) caseList_->setColumnWidth(column, widths[column]);

    treatmentNumber_ = new QLineEdit(this);
    treatmentNumber_->setObjectName(QStringLiteral("编辑框_诊疗号"));
    department_ = new QComboBox(this);
    department_->setObjectName(QStringLiteral("组合框_科室"));
    department_->setEditable(true);
    department_->addItems(departmentNames());
    makeEnterMoveOn(*department_);
    visitTime_ = new QLineEdit(this);
    visitTime_->setObjectName(QStringLiteral("编辑框_就诊日期"));

    auto* fields = new QGridLayout;
    // Adds a caption and its input as one grid row; the input's accessible name is the caption
    // without the colon.
    const auto addField = [this, fields](int row, const QString& caption, QWidget* input) {
        auto* label = new QLabel(caption, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(input);
        input->setAccessibleName(QString(caption).remove(QStringLiteral("：")));
        input->setMinimumHeight(boxHeight);
        fields->addWidget(label, row, 0);
        fields->addWidget(input, row, 1);
    };
    addField(0, QStringLiteral("诊疗号："), treatmentNumber_);
    addField(1, QStringLiteral("科室："), department_);
    addField(2, QStringLiteral("就诊日期："), visitTime_);
    fields->setColumnStretch(1, 1);

    QPushButton* printButton =
        makeEnterButton(this, QStringLiteral("按钮_确定打印处置单"), QStringLiteral("确定打印"), buttonSize);
    QPushButton* cancelButton = makeEnterButton(this, QStringLiteral("按钮_取消"), QStringLiteral("取消"), buttonSize);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(printButton);
    buttons->addSpacing(48);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    // Only the list has a stretch factor, so it takes the spare height when the window grows.
    layout->addWidget(caseList_, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // A typed number stands until another row becomes the current one.
    connect(caseList_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow) {
        // The signal also fires for a move within a row: from column 0 to 3 of row 2 nothing is
        // copied, from row 2 to row 3 the number is. The row is -1 when no cell is current, and
        // item() would then give null.
        if (row != previousRow && row >= 0)
            treatmentNumber_->setText(caseList_->item(row, TreatmentNumberColumn)->text());
    });
    connect(printButton, &QPushButton::clicked, this, &DisposalFormWindow::print);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    installDateEditCheck(*visitTime_, DateBoxKind::DateTime);
}

void DisposalFormWindow::fillCaseList() {
    RecordStore& store = records_.store();
    // The server cannot be reached: the list stays empty, and the user is told once.
    const std::optional<QList<PatientVisit>> readVisits = valueToShow(store.patientVisits(medicalRecordId_), {});
    // Leaving here also skips the second read, which could bring up the same message again.
    if (!readVisits) return;
    // The same cases in the same order, read in one pass.
    const std::optional<QList<CaseRecord>> readCases = valueToShow(store.patientCases(medicalRecordId_), {});
    if (!readCases) return;
    const QList<PatientVisit>& visits = *readVisits;
    const QList<CaseRecord>& cases = *readCases;
    caseList_->setRowCount(0);
    // Cleared together with the rows, because entry n must belong to row n.
    caseKeys_.clear();
    // The lists are paired by position and the shorter one sets the end: 5 visits and 4 cases give
    // 4 rows, and neither index runs past its list.
    for (qsizetype i = 0; i < visits.size() && i < cases.size(); ++i) {
        const PatientVisit& visit = visits[i];
        const CaseRecord* stored = &cases[i];
        caseKeys_.push_back(visit.key);
        const int row = caseList_->rowCount();
        caseList_->insertRow(row);
        const QString cells[] = {stored->texts[diagnosisText], stored->visitDate, stored->texts[chiefComplaintText],
                                 stored->treatmentId, QString::number(visit.recordNo)};
        // The table takes ownership of each item and deletes it with its row.
        for (int column = 0; column < 5; ++column) caseList_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

// Gives -1 when no row is selected, which caseKeyOfRow accepts.
int DisposalFormWindow::selectedRow() const {
    const QModelIndexList rows = caseList_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Returns 0 for "no case": with 3 keys, rows 0 to 2 give theirs, while -1 and 3 give 0.
std::int64_t DisposalFormWindow::caseKeyOfRow(int row) const {
    return row >= 0 && row < static_cast<int>(caseKeys_.size()) ? caseKeys_[static_cast<std::size_t>(row)] : 0;
}

// Falls back to the first row when none is selected. With an empty list the row stays -1, the key
// becomes 0 and the form is composed without a case, from the boxes and the patient.
void DisposalFormWindow::print() {
    int row = selectedRow();
    if (row < 0 && caseList_->rowCount() > 0) {
        row = 0;
        caseList_->selectRow(row);
        // The first row may have been the current one already, so it is copied here as well.
        treatmentNumber_->setText(caseList_->item(row, TreatmentNumberColumn)->text());
    }
    RecordStore& store = records_.store();
    // A failed lookup turns into an empty optional here, without a message, and is passed on as
    // such.
    const std::optional<Patient> patient = store.findPatient(medicalRecordId_).asOptional();
    const std::int64_t caseKey = caseKeyOfRow(row);
    // A key of 0 never reaches the store.
    const std::optional<CaseRecord> visit = caseKey > 0 ? store.findCase(caseKey).asOptional() : std::nullopt;
    const QString clinicName = records_.settings().read(settingkeys::clinicSection, settingkeys::clinicName);
    // Number, department and time come from the boxes, so what the user typed is printed in place
    // of the stored values; nothing here saves it to the case.
    callPrintTreatmentReport(records_.runDirectory,
                             composeStoredDisposalForm(clinicName, visitTime_->text(), treatmentNumber_->text(),
                                                       department_->currentText(), patient, visit));
    // Closes the window once the print call returns; its outcome is not looked at.
    accept();
}

int openDisposalFormWindow(ClinicRecords& records, const QString& medicalRecordId) {
    // Set before the window opens, so it stays changed even if the user cancels.
    records.currentMedicalRecordId = medicalRecordId;
    DisposalFormWindow window(records, medicalRecordId);
    return openModal(window);
}

// The clinic-name question comes before the selection check, so it can appear even when no patient
// is selected. patientList may be null; it only receives the focus after the hint.
void printDisposalFormForSelection(ClinicRecords& records, const std::optional<QString>& selectedMedicalRecordId,
                                   QWidget* patientList) {
    askForClinicName(records.settings());
    if (!selectedMedicalRecordId) {
        MessageRequest request;
        request.text = QStringLiteral("请在列表中选择您要打印处置单的患者。");
        request.title = QStringLiteral("提示");
        showMessage(request);
        if (patientList) patientList->setFocus();
        return;
    }
    openDisposalFormWindow(records, *selectedMedicalRecordId);
}

}  // namespace qarn
