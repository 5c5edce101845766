/*
 * Shows one patient's stored visits as read-only text and starts copying, printing, editing,
 * deleting and template making from it. fillDateList loads the visit keys and dates; showContent
 * then picks one visit or the whole history by the list's current item and reads it from the store
 * before setContent replaces the text. visitKeys_ runs parallel to the list items, so the two are
 * rebuilt together. A casesChanged event repeats both steps. A close during construction is noted
 * in closedWhileOpening_, and openCaseViewWindow then does not show the window.
 */
#include "cases/CaseViewWindow.h"

#include "cases/CaseOpeners.h"
#include "cases/CaseViewPrinting.h"
#include "cases/EditCaseWindow.h"
#include "records/ClinicSettings.h"
#include "platform/ProgramEnd.h"
#include "records/CaseStore.h"
#include "records/CaseText.h"
#include "records/ClinicRecords.h"
#include "records/PatientStore.h"
#include "records/StoreFailureText.h"
#include "templates/TemplateOpeners.h"
#include "text/DateTexts.h"
#include "ui/EditFormat.h"
#include "ui/EnterAsClick.h"
#include "ui/FormControls.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/PrintDateRow.h"
#include "ui/SoundCues.h"
#include "ui/UnreachableServer.h"
#include "ui/WindowPlacement.h"

#include <QDebug>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace qarn {
namespace {

// Entry 0 of the date list. The code recognises it by that index and not by this text.
const QString allVisitsItem = QStringLiteral("全部病例记录");
constexpr QSize buttonSize(180, 64);

// Enter in the date list hands the reading over to the content box.
class EnterMovesFocus : public QObject {
public:
    // The filter is a child of the widget it watches, so Qt deletes it together with that widget.
    EnterMovesFocus(QWidget& from, QWidget& to) : QObject(&from), to_(to) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        // The type check above has to come first, because the cast is valid for key events alone.
        if (!isPlainEnter(*static_cast<QKeyEvent*>(event))) return false;
        to_.setFocus();
        // Returning true consumes the key, so the date list does not act on the same Enter.
        return true;
    }

private:
    QWidget& to_;
};

}  // namespace

// The controls are created and connected before any data is read, because fillDateList and
// showContent work through the pointers set here. Both can end in closeViewer, so opening_ stays
// true until the last line.
CaseViewWindow::CaseViewWindow(ClinicRecords& records, const QString& medicalRecordId, QWidget* parent)
    : QDialog(parent), records_(records), medicalRecordId_(medicalRecordId) {
    setObjectName(QStringLiteral("CaseViewWindow"));
    setAccessibleName(QStringLiteral("患者病例查看"));
    setWindowTitle(QString());

    auto* dateLabel = new QLabel(QStringLiteral("日期："), this);
    dateList_ = new QComboBox(this);
    dateList_->setObjectName(QStringLiteral("组合框_日期"));
    dateList_->setAccessibleName(QStringLiteral("日期"));
    dateList_->setMinimumSize(420, 48);
    // Its width comes from the window, not from its longest entry: a long list of visits must not
    // widen the window past a small screen once it is shown.
    dateList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    dateLabel->setBuddy(dateList_);
    copyButton_ = makeButton(this, QStringLiteral("按钮_复制病例"), QStringLiteral("复制病例"), buttonSize);
    editButton_ = makeButton(this, QStringLiteral("按钮_编辑病例"), QStringLiteral("编辑病例"), buttonSize);
    deleteButton_ = makeButton(this, QStringLiteral("按钮_删除病例"), QStringLiteral("删除本条病例"), buttonSize);
    templateButton_ = makeButton(this, QStringLiteral("按钮_添加为模板"), QStringLiteral("添加为模板"), buttonSize);

    content_ = new QTextEdit(this);
    content_->setObjectName(QStringLiteral("编辑框_内容"));
    content_->setAccessibleName(QStringLiteral("病例内容"));
    content_->setReadOnly(true);
    // setReadOnly resets the interaction flags, so keyboard selection has to be switched on after
    // it.
    content_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    content_->setAcceptRichText(false);
    applyEditFormat(*content_, EditFormat{QStringLiteral("微软雅黑"), 36, Qt::black, true});

    printButton_ = makeButton(this, QStringLiteral("按钮_打印导出"), QStringLiteral("打印/导出"), buttonSize);
    const PrintDateBox printDate = makePrintDateBox(*this, records_.settings(), 420);
    printDate_ = printDate.box;

    auto* top = new QHBoxLayout;
    top->addWidget(dateLabel);
    top->addWidget(dateList_, 1);
    for (QPushButton* button : {copyButton_, editButton_, deleteButton_, templateButton_}) top->addWidget(button);
    layOutWithPrintDateRow(*this, top, content_, {printButton_}, printDate);

    connect(dateList_, &QComboBox::currentIndexChanged, this, &CaseViewWindow::showContent);
    connect(copyButton_, &QPushButton::clicked, this, &CaseViewWindow::copyContent);
    connect(editButton_, &QPushButton::clicked, this, &CaseViewWindow::editCase);
    connect(deleteButton_, &QPushButton::clicked, this, &CaseViewWindow::deleteCase);
    connect(templateButton_, &QPushButton::clicked, this, &CaseViewWindow::addAsTemplate);
    connect(printButton_, &QPushButton::clicked, this, [this] {
        // Read at the click, so printing follows the current choice. Item 0 and no selection (-1)
        // both send key 0, which asks for all visits.
        const int item = dateList_->currentIndex();
        printFromCaseView(records_, medicalRecordId_, item >= 1 ? visitKeys_.value(item) : 0,
                          printDate_->text());
    });
    // The delete button is left without a key of its own, so Enter cannot delete a case by accident.
    for (QPushButton* button : {copyButton_, editButton_, templateButton_, printButton_}) makeEnterClick(*button);
    dateList_->installEventFilter(new EnterMovesFocus(*dateList_, *content_));

    // opening_ is still true here, so closeViewer also records that the window must not be shown.
    if (!fillDateList()) {
        closeViewer();
        return;
    }
    // fillDateList blocks the list's change signal, so the first text has to be requested
    // explicitly.
    showContent();
    // Cases of this patient added, changed or deleted elsewhere: read everything again.
    follower_.follow(records_.events, &RecordEvents::casesChanged, this, [this] {
        // The refill puts the list back on item 0, so a single visit on show gives way to the
        // whole history. When the refill fails, both list and text stay.
        if (fillDateList()) showContent();
    });

    placeWindow(*this, QSize(1380, 720));
    // From here on closeViewer is an ordinary close of a window in use.
    opening_ = false;
}

// The store is read before the list is touched, so an unreachable server cannot leave it half
// filled. On success the selection is always item 0, and the caller has to call showContent
// itself.
bool CaseViewWindow::fillDateList() {
    const StoreResult<QList<PatientVisit>> read = records_.store().patientVisits(medicalRecordId_);
    // The server cannot be reached: the dates shown stay, and the user is told they may be old.
    if (!read && toldServerUnreachable(read.failureKind())) return false;
    // Any other failed read counts as no visits, which leaves item 0 alone in the list.
    const QList<PatientVisit> visits = read.valueOr({});
    // Clearing and filling would emit currentIndexChanged and run showContent while visitKeys_
    // still belongs to the old items. The block lasts until this method returns.
    QSignalBlocker blocker(dateList_);
    dateList_->clear();
    dateList_->addItem(allVisitsItem);
    dateList_->setCurrentIndex(0);
    // Element k belongs to item k; element 0 stands for "全部病例记录" and names no case.
    visitKeys_ = {0};
    // Key and item are appended as a pair. Visits with keys 41 and 57 give visitKeys_ {0, 41, 57}
    // and three items, so item 2 is case 57.
    for (const PatientVisit& visit : visits) {
        visitKeys_.append(visit.key);
        dateList_->addItem(dateTimeText(visit.visitDate));
    }
    return true;
}

// Runs on each change of the date list and after a refill. A list without a selection has index -1
// and is treated like item 0.
void CaseViewWindow::showContent() {
    playCue(QStringLiteral("加载.wav"));
    const int item = dateList_->currentIndex();
    if (item >= 1) {
        showSingleVisit(item);
    } else {
        showAllVisits();
    }
}

// Shows the heading and one case block. The patient is read again each time, so the heading
// follows changes to the patient's data.
void CaseViewWindow::showSingleVisit(int item) {
    deleteButton_->setVisible(true);
    templateButton_->setVisible(true);
    const StoreResult<Patient> patient = records_.store().findPatient(medicalRecordId_);
    if (!patient) {
        qWarning().noquote() << patient.error();
        if (toldServerUnreachable(patient.failureKind())) return;
        showError(QStringLiteral("未找到个人数据！"), QStringLiteral("错误"));
        endProgram(1);
        return;
    }
    const QString clinic = records_.settings().read(settingkeys::clinicSection, settingkeys::clinicShortName);
    // Keeps the index below from running past the keys.
    if (item >= visitKeys_.size()) return;
    const StoreResult<CaseRecord> visit = records_.store().findCase(visitKeys_[item]);
    if (!visit) return;
    setContent(composePatientHeading(clinic, *patient, true) + composeCaseBlock(*visit));
    // Set after the text is replaced, so the key names the case last displayed. showAllVisits
    // leaves it unchanged, which is why addAsTemplate checks the list item first.
    selectedCaseKey_ = visitKeys_[item];
}

// Shows the heading and the blocks of all cases in the order the store returns them. Deleting and
// template making need a single case, so their buttons are hidden.
void CaseViewWindow::showAllVisits() {
    deleteButton_->setVisible(false);
    templateButton_->setVisible(false);
    const StoreResult<Patient> patient = records_.store().findPatient(medicalRecordId_);
    if (!patient) {
        qWarning().noquote() << patient.error();
        if (toldServerUnreachable(patient.failureKind())) return;
        showError(QStringLiteral("11未找到个人数据！"), QStringLiteral("错误"));
        // A missing patient closes just this window here, while showSingleVisit ends the program.
        // During construction this is how the window comes to be skipped.
        closeViewer();
        return;
    }
    const QString clinic = records_.settings().read(settingkeys::clinicSection, settingkeys::clinicShortName);
    // The text is collected in a local variable, so an unreachable server further down leaves the
    // displayed text whole.
    QString text = composePatientHeading(clinic, *patient, false);
    const StoreResult<QList<CaseRecord>> cases = records_.store().patientCases(medicalRecordId_);
    if (!cases && toldServerUnreachable(cases.failureKind())) return;
    for (const CaseRecord& visit : cases.valueOr({})) {
        text += composeCaseBlock(visit);
    }
    setContent(text);
}

void CaseViewWindow::setContent(const QString& text) {
    contentText_ = text;
    // The box shows line breaks; the text itself keeps "\r\n" for the clipboard.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    content_->setPlainText(shown);
}

void CaseViewWindow::copyContent() {
    if (contentText_.isEmpty()) {
        showInformation(QStringLiteral("患者病例为空！"), QStringLiteral("提示"));
        return;
    }
    // Copies the whole text with its "\r\n" breaks, whatever part is selected in the box.
    QApplication::clipboard()->setText(contentText_);
}

// Checks that a visit is chosen and is not the patient's last, asks for confirmation, then
// deletes. Failures that storeFailureText has words for keep the window open; a case not found and
// any other failure end the program. A successful deletion closes the viewer.
void CaseViewWindow::deleteCase() {
    const int item = dateList_->currentIndex();
    if (item < 1) {
        showInformation(QStringLiteral("请在组合框选择要删除的病例日期。"), QStringLiteral("提示"));
        dateList_->setFocus();
        return;
    }
    // The count includes item 0, so 2 means a single visit. With three items there are two visits
    // and one may go.
    if (dateList_->count() <= 2) {
        showInformation(QStringLiteral("该患者只有一条病例数据，无法删除，如想删除该患者请直接在患者列表中删除患者。"),
                        QStringLiteral("提示"));
        closeViewer();
        return;
    }
    if (!confirmDestruction(QStringLiteral("是否删除本条患者病例？"), QStringLiteral("提示"), MessageIcon::Question,
                            MessageButtons::YesNo)) return;
    // Held until this method returns, so it covers the deletion and the messages after it.
    const auto own = follower_.ownChange();
    // An item without a key becomes a NotFound failure, so it takes the same path as a case the
    // store cannot find.
    const StoreStatus deleted = item < visitKeys_.size()
                                    ? records_.store().deleteCase(visitKeys_[item])
                                    : StoreStatus::failed(QStringLiteral("no case in item %1").arg(item),
                                                          StoreFailure::NotFound);
    // Another workstation got there first, or the server could not be reached: the user is told,
    // and the window shows the records as they are now.
    if (const QString told = storeFailureText(deleted.failureKind(), true); !told.isEmpty()) {
        qWarning().noquote() << deleted.error();
        showError(told, QStringLiteral("提示"));
        return;
    }
    // Tested before the general failure below, which would otherwise catch this case with a less
    // exact message.
    if (deleted.notFound()) {
        showError(QStringLiteral("无法定位至记录指针。"), QStringLiteral("错误"));
        endProgram(1);
        return;
    }
    if (!deleted) {
        qWarning().noquote() << deleted.error();
        showError(QStringLiteral("患者病例删除失败。"), QStringLiteral("错误"));
        endProgram(1);
        return;
    }
    showInformation(QStringLiteral("患者病例删除成功。"), QStringLiteral("恭喜"));
    closeViewer();
}

// Needs a chosen visit. After the edit window closes, everything is read again whether the user
// saved or cancelled, since openEditCaseWindow returns true for both.
void CaseViewWindow::editCase() {
    if (dateList_->currentIndex() < 1) {
        showInformation(QStringLiteral("请选择需要编辑的病例日期。"), QStringLiteral("提示"));
        dateList_->setFocus();
        return;
    }
    {
        // The inner block ends this object before the refill below, so it covers the edit window
        // alone.
        const auto own = follower_.ownChange();
        // Not opened: the server could not be reached, the user was told and what is shown stays.
        if (!openEditCaseWindow(records_, medicalRecordId_, visitKeys_.value(dateList_->currentIndex()))) return;
    }
    // The date list shows the edited visit time; read everything again from "全部病例记录".
    fillDateList();
    showContent();
}

void CaseViewWindow::addAsTemplate() {
    // 0 tells that "全部病例记录" is on show and no single case.
    const bool singleCase = dateList_->currentIndex() >= 1;
    // True closes the viewer. On false it stays open, and when no single case was chosen the focus
    // goes to the date list so that the user can pick one.
    if (addCaseAsTemplate(records_, singleCase ? selectedCaseKey_ : 0)) {
        closeViewer();
    } else if (!singleCase) {
        dateList_->setFocus();
    }
}

void CaseViewWindow::closeViewer() {
    // reject() on a dialog not yet shown would not stop a later exec() from showing it, so the
    // flag carries the decision to the opener.
    if (opening_) closedWhileOpening_ = true;
    reject();
}

void openCaseViewWindow(ClinicRecords& records, const QString& medicalRecordId) {
    CaseViewWindow window(records, medicalRecordId);
    // Has to be asked before openModal; the window is a local object and is simply destroyed here.
    if (window.closedWhileOpening()) return;
    openModal(window);
}

}  // namespace qarn
