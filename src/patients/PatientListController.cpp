/*
 * Turns clicks, keys and menu choices on the patient list into store reads, model rows and actions
 * on the selected row. Pages come through loadPatientPage and searches through search; both fill
 * the same model and pass it the store's row reader for texts read later. next_ holds where the
 * next page starts, and isSearchResult_ tells loadMore and the Down key whether paging can go on.
 * The constructor stores the control pointers first, since the connections made afterwards use
 * them.
 */
#include "patients/PatientListController.h"

#include "cases/CaseOpeners.h"
#include "records/ClinicSettings.h"
#include "patients/PatientListModel.h"
#include "patients/SearchIndexIdleBuild.h"
#include "platform/ProgramEnd.h"
#include "records/ClinicRecords.h"
#include "records/PatientQueries.h"
#include "records/PatientStore.h"
#include "ui/EnterAsClick.h"
#include "ui/Messages.h"
#include "ui/UnreachableServer.h"

#include <QDebug>
#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace qarn {
namespace {

}  // namespace

void reportPatientTableError() {
    showError(QStringLiteral("置当前表：个人信息表错误。"), QStringLiteral("错误"));
    endProgram(0);
}

PatientListController::PatientListController(ClinicRecords& records, const PatientListControls& controls,
                                             QObject* parent)
    : QObject(parent), records_(records) {
    model_ = new PatientListModel(this);
    list_ = controls.list;
    searchBox_ = controls.searchBox;
    searchButton_ = controls.searchButton;
    loadMoreButton_ = controls.loadMoreButton;
    nameOrPhoneMode_ = controls.nameOrPhoneMode;
    recordNumberMode_ = controls.recordNumberMode;
    popupMenu_ = controls.popupMenu;
    searchIndexBuild_ = new SearchIndexIdleBuild(records_, this);
    connectControls();
    connectMenus(controls);
    connect(&records_.events, &RecordEvents::patientsChanged, this, [this] { loadPatientPage(true); });
}

void PatientListController::holdSearchIndexBuild(bool held) {
    searchIndexBuild_->hold(held);
}

void PatientListController::loadPatientPage(bool clearFirst) {
    RecordStore& store = records_.store();
    // The list is emptied only once the first page has arrived, so that an unreachable server
    // leaves it as it was.
    int next = clearFirst ? 1 : next_;
    // The read works on a copy of the start, and next_ is set only on success: if next_ is 41 and
    // the read fails, it stays 41 and the next call asks for the same page again.
    StoreResult<PatientListRows> rows = store.nextPatientPage(next);
    if (!rows) {
        qWarning().noquote() << rows.error();
        // A true result means the user has been told already, so the program goes on; any other
        // failure is reported and ends it.
        if (!toldServerUnreachable(rows.failureKind())) reportPatientTableError();
        return;
    }
    if (clearFirst) model_->clear();
    next_ = next;
    model_->appendRows(std::move(*rows), store.patientRowReader());
}

void PatientListController::connectControls() {
    {
        list_->setModel(model_);
        list_->setSelectionBehavior(QAbstractItemView::SelectRows);
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Fixed row heights keep a list of hundreds of thousands of rows instant.
        list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        list_->verticalHeader()->hide();
        for (int column = 0; column < PatientListModel::ColumnCount; ++column) {
            list_->setColumnWidth(column, PatientListModel::columnWidth(column));
        }
        // Makes the view emit customContextMenuRequested, whose position is relative to the
        // viewport, hence the mapping through viewport() below.
        list_->setContextMenuPolicy(Qt::CustomContextMenu);
        list_->installEventFilter(this);
        connect(list_, &QAbstractItemView::doubleClicked, this, &PatientListController::openSelectedPatient);
        connect(list_, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& position) { showPopupMenu(list_->viewport()->mapToGlobal(position)); });
    }
    searchBox_->installEventFilter(this);
    searchButton_->installEventFilter(this);
    connect(searchButton_, &QPushButton::clicked, this, &PatientListController::search);
    loadMoreButton_->installEventFilter(this);
    connect(loadMoreButton_, &QPushButton::clicked, this, &PatientListController::loadMore);
}

void PatientListController::connectMenus(const PatientListControls& controls) {
    connect(controls.refreshItem, &QAction::triggered, this, [this] { refresh(); });
    connect(controls.menuRefresh, &QAction::triggered, this, [this] { refresh(); });
    connect(controls.copyName, &QAction::triggered, this,
            [this] { copySelectedCell(PatientListModel::NameColumn); });
    connect(controls.copyPhone, &QAction::triggered, this,
            [this] { copySelectedCell(PatientListModel::PhoneColumn); });
    connect(controls.copyRecordNumber, &QAction::triggered, this,
            [this] { copySelectedCell(PatientListModel::RecordIdColumn); });
    connect(controls.copyPersonalInfo, &QAction::triggered, this, [this] { copyPersonalInfo(); });
    // The items toggle themselves before triggered arrives; the handlers decide from the state before.
    // However a mode gets chosen (start-up, the menu), the index is built or freed to suit it.
    for (QAction* mode : {nameOrPhoneMode_, recordNumberMode_}) {
        connect(mode, &QAction::toggled, this, [this] { searchIndexBuild_->setWanted(fuzzyModeChosen()); });
        mode->setCheckable(true);
    }
    // checked is the state after the click, so it is negated: choosing an unticked item gives
    // checked true and wasChecked false, and the mode is switched on. setChecked emits toggled but
    // not triggered, so the handlers can call it without running again.
    connect(nameOrPhoneMode_, &QAction::triggered, this, [this](bool checked) { switchNameOrPhoneMode(!checked); });
    connect(recordNumberMode_, &QAction::triggered, this, [this](bool checked) { switchRecordNumberMode(!checked); });
}

int PatientListController::selectedRow() const {
    if (!list_->selectionModel()) return -1;
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void PatientListController::selectRow(int row) {
    // Callers pass rows that may not exist: row 0 of an empty search result, or row 40 when a list
    // of 40 got no further page. The selection then stays as it is.
    if (row < 0 || row >= model_->rowCount()) return;
    list_->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PatientListController::focusList() {
    list_->setFocus(Qt::OtherFocusReason);
}

void PatientListController::search() {
    const QString text = searchBox_->text();
    if (text.isEmpty()) {
        loadPatientPage(true);
        focusList();
        return;
    }
    // Exact applies when neither item is checked; if both were, name or phone would win.
    PatientSearchMode mode = PatientSearchMode::Exact;
    if (nameOrPhoneMode_->isChecked()) {
        mode = PatientSearchMode::NameOrPhone;
    } else if (recordNumberMode_->isChecked()) {
        mode = PatientSearchMode::RecordNumber;
    }
    RecordStore& store = records_.store();
    StoreResult<PatientListRows> rows = store.searchPatients(text, mode);
    // Called before the failure check, so a failed fuzzy search resumes the build too.
    if (mode != PatientSearchMode::Exact) searchIndexBuild_->resume();
    if (!rows) {
        qWarning().noquote() << rows.error();
        if (toldServerUnreachable(rows.failureKind())) {
            searchBox_->setFocus(Qt::OtherFocusReason);
            return;
        }
        reportPatientTableError();
        return;
    }
    // Only an exact search without a match keeps the old list and shows a message; a fuzzy one
    // goes on and leaves the list empty.
    if (mode == PatientSearchMode::Exact && rows->rowids.empty()) {
        showInformation(QStringLiteral("未找到患者！"), QStringLiteral("信息"));
        searchBox_->clear();
        searchBox_->setFocus(Qt::OtherFocusReason);
        return;
    }
    model_->replaceRows(std::move(*rows), store.patientRowReader());
    focusList();
    selectRow(0);
    searchBox_->clear();
    isSearchResult_ = true;
}

void PatientListController::loadMore() {
    if (isSearchResult_) {
        loadPatientPage(true);
        selectRow(0);
    } else {
        // The old row count is also the index of the first new row. Going from 20 rows to 40, the
        // list scrolls until row 28 is visible and then selects row 20, so new rows show below the
        // selection. If only 25 rows result, row 28 does not exist and the scroll is skipped.
        const int shown = model_->rowCount();
        loadPatientPage(false);
        if (shown + 8 < model_->rowCount()) list_->scrollTo(model_->index(shown + 8, 0));
        selectRow(shown);
    }
    focusList();
    isSearchResult_ = false;
}

void PatientListController::refresh() {
    loadPatientPage(true);
    focusList();
}

void PatientListController::openSelectedPatient() {
    const int row = selectedRow();
    if (row < 0) return;
    const QString number = model_->cell(row, PatientListModel::RecordIdColumn);
    records_.currentMedicalRecordId = number;
    openCaseViewWindow(records_, number);
}

void PatientListController::showPopupMenu(const QPoint& globalPosition) {
    if (selectedRow() < 0) return;
    popupMenu_->popup(globalPosition);
}

void PatientListController::copySelectedCell(int column) {
    const int row = selectedRow();
    if (row < 0) return;
    QGuiApplication::clipboard()->setText(model_->cell(row, column));
}

void PatientListController::copyPersonalInfo() {
    const int row = selectedRow();
    if (row < 0) return;
    // The list holds only a few columns, so the full record is fetched by its number. On failure
    // the clipboard keeps its content.
    const StoreResult<Patient> patient =
        records_.store().findPatient(model_->cell(row, PatientListModel::RecordIdColumn));
    if (!patient) {
        showInformation(QStringLiteral("查找个人信息失败。"));
        return;
    }
    QGuiApplication::clipboard()->setText(personalInfoText(*patient));
}

// Stores the chosen mode: 0 for off, 1 for name or phone, 2 for record number. Choosing one mode
// overwrites the other, so at most one is stored.
void PatientListController::writeFuzzyMode(const QString& value) {
    Settings settings = records_.settings();
    settings.write(settingkeys::otherSection, settingkeys::fuzzySearch, value);
}

void PatientListController::switchNameOrPhoneMode(bool wasChecked) {
    if (wasChecked) {
        writeFuzzyMode(QStringLiteral("0"));
        nameOrPhoneMode_->setChecked(false);
        showInformation(QStringLiteral("模糊搜索已关闭。"), QStringLiteral("恭喜"));
        return;
    }
    writeFuzzyMode(QStringLiteral("1"));
    // Checked before the other item is unchecked, so fuzzyModeChosen stays true throughout and the
    // index build is not told that it is unwanted.
    nameOrPhoneMode_->setChecked(true);
    recordNumberMode_->setChecked(false);
    showInformation(QStringLiteral("姓名或者手机号模糊搜索功能设置成功！"), QStringLiteral("恭喜"));
}

void PatientListController::switchRecordNumberMode(bool wasChecked) {
    if (wasChecked) {
        writeFuzzyMode(QStringLiteral("0"));
        recordNumberMode_->setChecked(false);
        showInformation(QStringLiteral("模糊搜索已关闭。"), QStringLiteral("恭喜"));
        return;
    }
    writeFuzzyMode(QStringLiteral("2"));
    // When called from the menu, the record number item has already checked itself, so unchecking
    // the other here does not make fuzzyModeChosen false.
    nameOrPhoneMode_->setChecked(false);
    recordNumberMode_->setChecked(true);
    showInformation(QStringLiteral("病例号模糊搜索功能设置成功！"), QStringLiteral("恭喜"));
}

bool PatientListController::fuzzyModeChosen() const {
    return nameOrPhoneMode_->isChecked() || recordNumberMode_->isChecked();
}

bool PatientListController::handleListKey(const QKeyEvent& event) {
    const int key = event.key();
    if (isPlainEnter(event)) {
        openSelectedPatient();
        return true;
    }
    if (key == Qt::Key_Menu) {
        // A key press carries no mouse position, so the menu opens at the pointer.
        showPopupMenu(QCursor::pos());
        return true;
    }
    // Search results have no next page, so Down loads nothing there. With 20 rows and row 19
    // selected, the page is loaded and the false returned below lets the table move to row 20.
    if (key == Qt::Key_Down && !isSearchResult_) {
        const int rows = model_->rowCount();
        // The next page arrives before the list moves, so Down walks on into it.
        if (rows == 0 || selectedRow() == rows - 1) loadPatientPage(false);
    }
    return false;
}

// Returning true stops the key here; false lets the watched control handle it as usual.
bool PatientListController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto& keyEvent = static_cast<const QKeyEvent&>(*event);
    if (!isPlainKey(keyEvent)) return false;
    if (watched == list_) return handleListKey(keyEvent);
    // Outside the list only Enter matters; other keys, such as typed letters, go on to the
    // control.
    if (!isPlainEnter(keyEvent)) return false;
    if (watched == searchBox_) {
        search();
        return true;
    }
    if (watched == searchButton_) {
        searchButton_->click();
        return true;
    }
    if (watched == loadMoreButton_) {
        loadMoreButton_->click();
        return true;
    }
    return false;
}

}  // namespace qarn
