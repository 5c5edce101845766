/*
 * Lists the cases of a chosen visit period and lets the user show, edit, delete or print the
 * selected one. runQuery() turns the period and date boxes into a store query and hands the
 * resulting ids, with a reader for their texts, to the model. The commands get the selection back
 * through chosenCase() as a patient's record number and a case key. Showing, editing and printing
 * also make that patient the current one in the shared records_. After the first query, changes to
 * cases or patients run the query again, while edit and delete refresh the list with their own
 * call.
 */
#include "cases/CaseQueryWindow.h"

#include "cases/CaseInfoWindow.h"
#include "cases/CaseQueryModel.h"
#include "cases/EditCaseWindow.h"
#include "platform/Clock.h"
#include "records/CaseQuery.h"
#include "records/ClinicRecords.h"
#include "records/StoreFailureText.h"
#include "text/DateTexts.h"
#include "ui/DateEditCheck.h"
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
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace qarn {
namespace {

constexpr QSize buttonSize(200, 64);

// Returns the box and hands its label back through the reference; the parent owns both. The colon
// is added to the label only, so the accessible name stays the bare caption.
QLineEdit* dateBox(QWidget* parent, const QString& objectName, const QString& caption, QLabel*& label) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(objectName);
    box->setAccessibleName(caption);
    box->setMinimumSize(240, 40);
    label = new QLabel(caption + QStringLiteral("："), parent);
    label->setBuddy(box);
    return box;
}

// The calendar day of a date box; a text that is no date counts as 100年1月1日, as date texts do.
QDate dayOf(const QLineEdit& box) {
    const std::optional<QDateTime> typed = parseChineseDateTime(box.text());
    // Only the day counts, and a time typed after it is dropped. An unreadable start date opens
    // the range at the year 100, and an unreadable end date closes it there.
    return typed ? typed->date() : QDate(100, 1, 1);
}

}  // namespace

CaseQueryWindow::CaseQueryWindow(ClinicRecords& records, QWidget* parent) : QDialog(parent), records_(records) {
    setObjectName(QStringLiteral("CaseQueryWindow"));
    setWindowTitle(QStringLiteral("病例高级查询"));
    setAccessibleName(QStringLiteral("病例高级查询"));
    // Has to run before anything below, which uses the date boxes, the period box and the list it
    // creates.
    buildControls();

    for (QLineEdit* box : {startDate_, endDate_}) applySharedEditFormat(*box);
    const QDate today = currentDateTime().date();
    startDate_->setText(chineseDateText(today));
    endDate_->setText(chineseDateText(today));
    // The list stays empty until the first query.
    periodChosen();
    placeWindow(*this, QSize(1620, 753));
    // A list on show follows the cases and their patients' names and telephone numbers.
    for (auto signal : {&RecordEvents::casesChanged, &RecordEvents::patientsChanged}) {
        // queried_ is tested when a signal arrives, not when the connection is made, so changes
        // before the first query leave the list empty and later ones refresh it without connecting
        // again.
        follower_.follow(records_.events, signal, this, [this] {
            if (queried_) runQuery();
        });
    }
}

void CaseQueryWindow::buildControls() {
    auto* periodLabel = new QLabel(QStringLiteral("查询日期："), this);
    period_ = new QComboBox(this);
    period_->setObjectName(QStringLiteral("组合框_查询日期"));
    period_->setAccessibleName(QStringLiteral("查询日期"));
    // The index of the chosen item is cast to QueryPeriod, so the items must stand in the order of
    // that enumeration. The last item, index 5, has to equal QueryPeriod::CustomRange, or the date
    // boxes would open for the wrong choice.
    period_->addItems({QStringLiteral("当日"), QStringLiteral("昨日"), QStringLiteral("前日"), QStringLiteral("本月"),
                       QStringLiteral("上月"), QStringLiteral("自定义时间段")});
    period_->setCurrentIndex(0);
    period_->setMinimumSize(200, 48);
    periodLabel->setBuddy(period_);
    QLabel* startLabel = nullptr;
    QLabel* endLabel = nullptr;
    startDate_ = dateBox(this, QStringLiteral("编辑框_开始日期"), QStringLiteral("开始日期"), startLabel);
    endDate_ = dateBox(this, QStringLiteral("编辑框_结束日期"), QStringLiteral("截止日期"), endLabel);
    const PrintDateBox printDate = makePrintDateBox(*this, records_.settings(), 360);
    printDate_ = printDate.box;
    queryButton_ = makeEnterButton(this, QStringLiteral("按钮_查询"), QStringLiteral("查询"), buttonSize);

    model_ = new CaseQueryModel(this);
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("列表框_病例信息"));
    list_->setAccessibleName(QStringLiteral("病例信息"));
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // chosenCase() takes the first selected row, which is the whole selection only because rows
    // are selected singly.
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setWordWrap(false);
    // Fixed row heights keep a list of a year's cases instant to fill and to scroll.
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->hide();
    for (int column = 0; column < CaseQueryModel::ColumnCount; ++column)
        list_->setColumnWidth(column, CaseQueryModel::columnWidth(column));
    list_->horizontalHeader()->setStretchLastSection(true);

    editButton_ =
        makeEnterButton(this, QStringLiteral("按钮_编辑选中病例"), QStringLiteral("编辑选中病例"), buttonSize);
    // Deleting is left to the mouse, so that Enter cannot delete a case by accident.
    deleteButton_ = makeButton(this, QStringLiteral("按钮_删除选中病例"), QStringLiteral("删除选中病例"), buttonSize);
    printButton_ =
        makeEnterButton(this, QStringLiteral("按钮_打印选中病例"), QStringLiteral("打印/导出选中病例"), QSize(280, 64));

    auto* top = new QHBoxLayout;
    top->addWidget(periodLabel);
    top->addWidget(period_);
    top->addSpacing(24);
    top->addWidget(startLabel);
    top->addWidget(startDate_);
    top->addWidget(endLabel);
    top->addWidget(endDate_);
    top->addStretch(1);
    top->addWidget(queryButton_);
    layOutWithPrintDateRow(*this, top, list_, {editButton_, deleteButton_, printButton_}, printDate);

    connect(period_, &QComboBox::activated, this, &CaseQueryWindow::periodChosen);
    connect(queryButton_, &QPushButton::clicked, this, &CaseQueryWindow::runQuery);
    connect(list_, &QAbstractItemView::doubleClicked, this, &CaseQueryWindow::showCase);
    connect(editButton_, &QPushButton::clicked, this, &CaseQueryWindow::editCase);
    connect(deleteButton_, &QPushButton::clicked, this, &CaseQueryWindow::deleteCase);
    // The selection and the print date are read at the click, so the report uses what the window
    // shows at that moment.
    connect(printButton_, &QPushButton::clicked, this,
            [this] { printSelectedQueryCase(records_, *list_, chosenCase(), printDate_->text()); });
    // Neither the period box nor the list is a button that Enter could click, so eventFilter()
    // gives the key a meaning in both.
    period_->installEventFilter(this);
    list_->installEventFilter(this);
    installDateEditCheck(*startDate_, DateBoxKind::Date);
    installDateEditCheck(*endDate_, DateBoxKind::Date);
}

// Enter in the period box runs the query, and Enter in the list shows the selected case. Returning
// true keeps the key from the control and from the dialog, which would otherwise click its default
// button. The event type is tested first because the cast to QKeyEvent is valid for key events
// only.
bool CaseQueryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isPlainEnter(*static_cast<QKeyEvent*>(event))) {
        if (watched == period_) {
            runQuery();
            return true;
        }
        if (watched == list_) {
            showCase();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Called by the user's choice and once by the constructor, since QComboBox emits activated only
// for user actions and not for setCurrentIndex(). For the fixed periods the date boxes are
// disabled but keep their text, which runQuery() then does not read.
void CaseQueryWindow::periodChosen() {
    playCue(QStringLiteral("加载.wav"));
    const bool custom = period_->currentIndex() == static_cast<int>(QueryPeriod::CustomRange);
    startDate_->setEnabled(custom);
    endDate_->setEnabled(custom);
}

void CaseQueryWindow::runQuery() {
    // Set before any return or failure, so even a query that could not be read is run again at the
    // next change.
    queried_ = true;
    model_->clear();
    const int chosen = period_->currentIndex();
    // A combo box without a current item has the index -1, which stands for no period.
    if (chosen < 0) {
        focusList();
        return;
    }
    list_->setUpdatesEnabled(false);
    // The first custom range on a large database of an earlier version makes its index: seconds, once.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto period = static_cast<QueryPeriod>(chosen);
    RecordStore& store = records_.store();
    // Visit dates are stored as texts like 2024-03-05 09:07:00, so a prefix can stand for a day
    // (2024-03-05) or a whole month (2024-03), while a free range needs its two end days. Today's
    // date is taken anew for each query, so a window left open past midnight works with the new
    // day.
    StoreResult<CaseQueryRows> rows =
        period == QueryPeriod::CustomRange
            ? store.casesVisitedBetween(dayOf(*startDate_), dayOf(*endDate_))
            : store.casesWithVisitPrefix(visitPrefixOf(period, currentDateTime().date()));
    // A table that cannot be read lists nothing, as a find that finds nothing would.
    if (rows) {
        // The rows carry only ids and numbers, so the reader must come with them for the model to
        // fetch texts later.
        model_->replaceRows(std::move(*rows), store.caseQueryRowReader());
    } else {
        qWarning().noquote() << rows.error();
    }
    // Override cursors are stacked, so this must balance the one set above on success and failure
    // alike. It comes before the message, which would otherwise appear under a wait cursor.
    QGuiApplication::restoreOverrideCursor();
    // The rows shown before stay; the user learns that they were not read again.
    if (!rows) toldServerUnreachable(rows.failureKind());
    list_->setUpdatesEnabled(true);
    focusList();
}

// Empty when no row is selected, which is also the state after each query, because the model reset
// clears the selection. Reading the patient's number goes through the model's text cache and may
// therefore read a block of rows from the store.
std::optional<QueryCaseChoice> CaseQueryWindow::chosenCase() const {
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    if (selected.isEmpty()) return std::nullopt;
    const int row = selected.first().row();
    return QueryCaseChoice{model_->cell(row, CaseQueryModel::RecordIdColumn), model_->keyAt(row)};
}

// Reached by a double click or Enter in the list; without a selection it does nothing, unlike the
// edit and delete buttons, which ask for one.
void CaseQueryWindow::showCase() {
    const std::optional<QueryCaseChoice> chosen = chosenCase();
    if (!chosen) return;
    records_.currentMedicalRecordId = chosen->medicalRecordId;
    CaseInfoWindow window(records_, chosen->medicalRecordId, chosen->caseKey);
    // When the window closed itself its constructor has already told the user why, so nothing more
    // is said here.
    if (!window.closedWhileOpening()) openModal(window);
}

void CaseQueryWindow::editCase() {
    const std::optional<QueryCaseChoice> chosen = chosenCase();
    if (!chosen) {
        showInformation(QStringLiteral("请选中您要编辑的病例。"), QStringLiteral("提示"));
        focusList();
        return;
    }
    records_.currentMedicalRecordId = chosen->medicalRecordId;
    // Held until the method returns, so it spans the edit window as well as the refresh after it.
    const auto own = follower_.ownChange();
    // Not opened: the server could not be reached, the user was told and the list stays.
    if (openEditCaseWindow(records_, chosen->medicalRecordId, chosen->caseKey)) runQuery();
}

void CaseQueryWindow::deleteCase() {
    const std::optional<QueryCaseChoice> chosen = chosenCase();
    if (!chosen) {
        showInformation(QStringLiteral("请选择您要删除的患者病例。"), QStringLiteral("提示"));
        focusList();
        return;
    }
    // A patient's only case goes only with the patient.
    const StoreResult<std::int64_t> cases = records_.store().countCasesOf(chosen->medicalRecordId);
    // The server cannot be reached: the user is told, rather than that this is the only case.
    if (!cases && toldServerUnreachable(cases.failureKind())) return;
    // A count that could not be read becomes 0 and refuses the deletion too: 0 and 1 stop here, 2
    // passes.
    if (cases.valueOr(0) < 2) {
        showInformation(QStringLiteral("该患者只有一条病例数据，无法删除。\r\n如想删除，请到患者列表中删除该患者。"),
                        QStringLiteral("提示"));
        return;
    }
    if (!confirmDestruction(QStringLiteral("是否删除本条患者病例？"), QStringLiteral("提示"), MessageIcon::Question,
                            MessageButtons::YesNo)) return;
    const auto own = follower_.ownChange();
    // Deletes by the case's stable key and not by its row or record number, which say only where
    // the case stood when the list was read.
    const StoreStatus deleted = records_.store().deleteCase(chosen->caseKey);
    // Another workstation got there first, or the server could not be reached: the user is told,
    // and the window shows the records as they are now.
    if (const QString told = storeFailureText(deleted.failureKind(), true); !told.isEmpty()) {
        qWarning().noquote() << deleted.error();
        showError(told, QStringLiteral("提示"));
        return;
    }
    // The tests run from the particular to the general: a failure with its own text, then a
    // missing case, then any other failure. The last test would catch the earlier ones with a less
    // exact message if it came first.
    if (deleted.notFound()) {
        showError(QStringLiteral("无法跳到该病例，无法删除。"), QStringLiteral("信息："));
        return;
    }
    if (!deleted) {
        qWarning().noquote() << deleted.error();
        showError(QStringLiteral("患者病例删除失败。"), QStringLiteral("错误"));
        return;
    }
    showInformation(QStringLiteral("患者病例删除成功。"), QStringLiteral("恭喜"));
    runQuery();
    focusList();
}

void CaseQueryWindow::focusList() {
    list_->setFocus(Qt::OtherFocusReason);
}

// The window lives in this function's frame, so openModal() must not return before the window is
// closed.
void openCaseQueryWindow(ClinicRecords& records) {
    CaseQueryWindow window(records);
    openModal(window);
}

}  // namespace qarn
