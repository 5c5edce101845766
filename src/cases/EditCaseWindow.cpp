/*
 * Lets the user change one stored case in a form and writes the whole form back under the same
 * key. buildControls creates the widgets, prepare fills the choice lists and passes the case read
 * from the store to showStoredCase, and save collects the fields for editCase. ready_ tells
 * openEditCaseWindow whether the form was filled and may be shown. The visit time is remembered
 * both as stored text and as the box texts at opening, so that save can tell whether the user
 * touched it.
 */
#include "cases/EditCaseWindow.h"

#include "phrases/PhraseOpeners.h"
#include "platform/Clock.h"
#include "records/CaseStore.h"
#include "records/ClinicRecords.h"
#include "records/PatientStore.h"
#include "records/StoreFailureText.h"
#include "records/VisitTime.h"
#include "templates/TemplateOpeners.h"
#include "text/DateTexts.h"
#include "ui/CaseFormControls.h"
#include "ui/DateEditCheck.h"
#include "ui/EditFormat.h"
#include "ui/EnterAsClick.h"
#include "ui/FormControls.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/NarrowArrangements.h"
#include "ui/UnreachableServer.h"
#include "ui/WindowPlacement.h"

#include <QDebug>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qarn {
namespace {

// The age list runs from 0 to this value, so an item's index equals the age it shows.
constexpr int highestAge = 150;

QString text16(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Creates a control owned by its parent and gives it the object name and the accessible name in
// one step.
template <typename Control>
Control* makeControl(QWidget* parent, const QString& name, const QString& accessibleName) {
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setAccessibleName(accessibleName);
    return control;
}

}  // namespace

// buildControls must run before prepare, which fills the widgets it creates. A failed prepare
// leaves ready_ false, and the constructor still completes.
EditCaseWindow::EditCaseWindow(ClinicRecords& records, const QString& medicalRecordId, std::int64_t caseKey,
                               QWidget* parent)
    : QDialog(parent), records_(records), medicalRecordId_(medicalRecordId), caseKey_(caseKey) {
    setObjectName(QStringLiteral("EditCaseWindow"));
    setAccessibleName(QStringLiteral("编辑病例"));
    buildControls();
    prepare();
    placeWindow(*this, QSize(1455, 643));
}

// Creates and lays out the empty form and connects its buttons. No case data is read here.
void EditCaseWindow::buildControls() {
    treatmentId_ = makeControl<QLineEdit>(this, QStringLiteral("编辑框_诊疗号"), QStringLiteral("诊疗号"));
    doctor_ = makeControl<QComboBox>(this, QStringLiteral("组合框_诊疗医师"), QStringLiteral("诊疗医师"));
    visitDate_ = makeControl<QLineEdit>(this, QStringLiteral("编辑框_就诊日期"), QStringLiteral("就诊日期"));
    hour_ = makeControl<QComboBox>(this, QStringLiteral("组合框_小时"), QStringLiteral("小时"));
    minute_ = makeControl<QComboBox>(this, QStringLiteral("组合框_分钟"), QStringLiteral("分钟"));
    age_ = makeControl<QComboBox>(this, QStringLiteral("组合框_年龄"), QStringLiteral("年龄"));
    for (QComboBox* list : {doctor_, hour_, minute_, age_}) makeEnterMoveOn(*list);
    installDateEditCheck(*visitDate_, DateBoxKind::Date);

    auto* top = new QHBoxLayout;
    const auto addLabelled = [this, top](const QString& label, QWidget* control, int stretch) {
        auto* caption = new QLabel(label, this);
        caption->setBuddy(control);
        control->setMinimumHeight(40);
        top->addWidget(caption);
        top->addWidget(control, stretch);
    };
    addLabelled(QStringLiteral("诊疗号："), treatmentId_, 2);
    addLabelled(QStringLiteral("诊疗医师："), doctor_, 2);
    addLabelled(QStringLiteral("就诊日期："), visitDate_, 3);
    top->addWidget(hour_);
    top->addWidget(new QLabel(QStringLiteral("时"), this));
    top->addWidget(minute_);
    top->addWidget(new QLabel(QStringLiteral("分"), this));
    addLabelled(QStringLiteral("年龄："), age_, 1);

    auto* grid = new QGridLayout;
    // Three fields share a line, and each line takes two grid rows, caption above editor. Field 4
    // has 4 / 3 = 1 and 4 % 3 = 1, so its caption is at row 2, column 1 and its editor at row 3.
    // Only editor rows stretch.
    for (std::size_t i = 0; i < caseTextFields.size(); ++i) {
        const QString accessible = text16(caseTextFields[i].heading);
        const QString label = accessible + QStringLiteral("：");
        texts_[i] = makeControl<QTextEdit>(this, text16(caseTextFields[i].objectName), accessible);
        texts_[i]->setAcceptRichText(false);
        texts_[i]->setTabChangesFocus(true);
        auto* caption = new QLabel(label, this);
        caption->setBuddy(texts_[i]);
        const int row = static_cast<int>(i / 3) * 2;
        const int column = static_cast<int>(i % 3);
        grid->addWidget(caption, row, column);
        grid->addWidget(texts_[i], row + 1, column);
        grid->setRowStretch(row + 1, 1);
    }
    // Comes after the loop because the array holds null pointers until each text box is created.
    installCasePhrasePickers(records_, texts_);

    const QSize buttonSize(200, 64);
    templateButton_ =
        makeEnterButton(this, QStringLiteral("按钮_导入病例模板"), QStringLiteral("导入病例模板"), buttonSize);
    saveButton_ = makeEnterButton(this, QStringLiteral("按钮_确定添加"), QStringLiteral("确定编辑"), buttonSize);
    cancelButton_ = makeEnterButton(this, QStringLiteral("按钮_取消"), QStringLiteral("取消"), buttonSize);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(templateButton_);
    bottom->addStretch(1);
    bottom->addWidget(saveButton_);
    bottom->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid, 1);
    layout->addLayout(bottom);
    // A narrow screen: the top row on lines, the texts in two columns and then in one, the buttons on
    // lines.
    offerWrapping(*this, *top);
    offerFewerColumns(*this, *grid, 2, 2);
    offerFewerColumns(*this, *grid, 1, 2);
    offerWrapping(*this, *bottom);

    // Only the text boxes are handed over, so doctor, visit time and age are not among the
    // controls an import can fill.
    connect(templateButton_, &QPushButton::clicked, this, [this] { importTemplateInto(records_, texts_); });
    connect(saveButton_, &QPushButton::clicked, this, &EditCaseWindow::save);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// Each early return leaves ready_ false, which keeps the window from being opened.
void EditCaseWindow::prepare() {
    const StoreResult<Patient> patient = records_.store().findPatient(medicalRecordId_);
    // The server cannot be reached: the user is told, and the window is not opened with an empty
    // form, whose save would overwrite the stored case.
    if (!patient && toldServerUnreachable(patient.failureKind())) return;
    // A patient missing for another reason does not stop the form; the title is then just "编辑病例".
    setWindowTitle(QStringLiteral("编辑") + (patient ? patient->name : QString()) + QStringLiteral("病例"));
    setAccessibleName(windowTitle());

    // The lists must be filled before showStoredCase, which selects by index. Both time lists
    // start at 0, so hour 9 is item 9 and minute 7 is item 7.
    hour_->addItems(numberTexts(0, 23));
    minute_->addItems(numberTexts(0, 59));
    age_->addItems(numberTexts(0, highestAge));
    fillDoctorList(*doctor_, records_);

    for (QTextEdit* text : texts_) applySharedEditFormat(*text);
    applySharedEditFormat(*treatmentId_);
    applySharedEditFormat(*visitDate_);

    ready_ = showStoredCase(records_.store().findCaseForEditing(caseKey_));
}

// The case opens as it was stored: visit time, doctor and age stay unless the user changes them.
bool EditCaseWindow::showStoredCase(const StoreResult<CaseRecord>& stored) {
    // Leaves before any control is changed. When save calls this again after a conflict, an
    // unreachable server therefore does not wipe what the user typed.
    if (!stored && toldServerUnreachable(stored.failureKind())) return false;
    const CaseRecord visit = stored.valueOr(CaseRecord{});
    // Read as the viewer reads it, so "2024-3-5 9:07:00" opens as 2024年3月5日 9:07. A stored time
    // that is no date-time at all leaves the date box empty.
    const std::optional<QDateTime> storedTime = readStoredVisitTime(visit.visitDate);
    const QDateTime visitTime = stored ? storedTime.value_or(QDateTime()) : currentDateTime();
    visitDate_->setText(chineseDateText(visitTime.date()));
    // An invalid time reports hour and minute as -1, which would clear the selection, so item 0 is
    // chosen instead.
    hour_->setCurrentIndex(visitTime.isValid() ? visitTime.time().hour() : 0);
    minute_->setCurrentIndex(visitTime.isValid() ? visitTime.time().minute() : 0);
    storedVisitDate_ = visit.visitDate;
    // Taken after the three boxes are set, and read back from them, so that save compares like
    // with like.
    openedVisitTime_ = visitTimeBoxes();

    if (stored) {
        int doctorIndex = doctor_->findText(visit.doctor, Qt::MatchExactly);
        if (doctorIndex < 0) {
            // A doctor removed from the list since keeps the case's own name.
            doctor_->addItem(visit.doctor);
            // The added name is the last item: in a list of three doctors it gets index 3. A later
            // call finds it by its text and does not add it twice.
            doctorIndex = doctor_->count() - 1;
        }
        doctor_->setCurrentIndex(doctorIndex);
    } else {
        doctor_->setCurrentIndex(doctor_->count() > 0 ? 0 : -1);
    }

    treatmentId_->setText(visit.treatmentId);
    for (std::size_t i = 0; i < texts_.size(); ++i) texts_[i]->setPlainText(visit.texts[i]);
    // Index and age are the same number, so 42 selects item 42. An age outside 0 to 150, such as
    // 200, has no item and leaves the list without a selection.
    age_->setCurrentIndex(visit.age >= 0 && visit.age <= highestAge ? visit.age : -1);
    return true;
}

// Serves both the snapshot at opening and the comparison in save, so the order of the three texts
// is the same in both.
QStringList EditCaseWindow::visitTimeBoxes() const {
    return {visitDate_->text(), hour_->currentText(), minute_->currentText()};
}

// Builds a complete record from the form and stores it under caseKey_. The window closes on
// success or when the case was deleted elsewhere; after other failures it stays open.
void EditCaseWindow::save() {
    CaseRecord fields;
    fields.treatmentId = treatmentId_->text();
    for (std::size_t i = 0; i < texts_.size(); ++i) fields.texts[i] = texts_[i]->toPlainText();
    fields.doctor = doctor_->currentText();
    // The boxes show no seconds. A stored "2024-03-05 09:07:30" appears as 9 and 7, and keeps its
    // 30 seconds because the unchanged boxes lead to the stored text.
    if (visitTimeBoxes() == openedVisitTime_) {
        // An untouched visit time is stored exactly as it was, whatever its form.
        fields.visitDate = storedVisitDate_;
    } else {
        // A date that cannot be read counts as 100年1月1日, as date texts do.
        const QDateTime visitTime = typedVisitTime(visitDate_->text(), hour_->currentText(), minute_->currentText())
                                        .value_or(QDateTime(QDate(100, 1, 1), QTime(0, 0)));
        fields.visitDate = storedVisitTimeText(visitTime);
    }
    fields.medicalRecordId = medicalRecordId_;
    fields.age = age_->currentText().toInt();
    if (const StoreStatus edited = records_.store().editCase(caseKey_, fields); !edited) {
        qWarning().noquote() << edited.error();
        const QString told = storeFailureText(edited.failureKind());
        // Failures without a text of their own get the general message.
        showError(told.isEmpty() ? QStringLiteral("修改病例失败，问题在按钮_确定修改。") : told, QStringLiteral("错误"));
        // Another workstation got there first: the case as it is now replaces the form, or the
        // window closes over a case that is gone.
        if (edited.failureKind() == StoreFailure::ChangedElsewhere) {
            // The refill also renews storedVisitDate_ and openedVisitTime_, so the next save
            // compares with the newly read case. What the user typed is replaced.
            showStoredCase(records_.store().findCaseForEditing(caseKey_));
        } else if (edited.failureKind() == StoreFailure::DeletedElsewhere) {
            reject();
        }
        // After failures other than the two above the form keeps its input, and the user can try
        // to save again.
        return;
    }
    showInformation(QStringLiteral("病例修改成功！"), QStringLiteral("恭喜"));
    // Sent only after the store accepted the edit and the user closed the message, while this
    // window still exists.
    Q_EMIT records_.events.saveCompleted();
    accept();
}

// True means that the window was shown, not that anything was saved; cancelling returns true as
// well.
bool openEditCaseWindow(ClinicRecords& records, const QString& medicalRecordId, std::int64_t caseKey) {
    EditCaseWindow window(records, medicalRecordId, caseKey);
    // Checked before openModal, so a form that was never filled is not shown and cannot be saved.
    if (!window.isReady()) return false;
    openModal(window);
    return true;
}

}  // namespace qarn
