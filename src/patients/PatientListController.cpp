#include "patients/PatientListController.h"

#include "cases/CaseViewWindow.h"
#include "datastore/SettingsKeys.h"
#include "patients/PatientList.h"
#include "patients/PatientListModel.h"
#include "patients/PatientQueries.h"
#include "patients/PatientStore.h"
#include "patients/SearchIndexIdleBuild.h"
#include "ui/Messages.h"
#include "ui/ProgramValues.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace qarn {
namespace {

bool isPlainKey(const QKeyEvent& event) {
    return !(event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

template <typename T>
T* named(QMainWindow& window, const char* name) {
    return window.findChild<T*>(QString::fromUtf8(name));
}

void writeFuzzyMode(const QString& value) {
    Settings settings = programSettings();
    settings.write(settingkeys::otherSection, settingkeys::fuzzySearch, value);
}

}  // namespace

PatientListController::PatientListController(QMainWindow& window) : QObject(&window) {
    model_ = new PatientListModel(this);
    list_ = named<QTableView>(window, "列表框_患者信息");
    searchBox_ = named<QLineEdit>(window, "编辑框_搜索");
    searchButton_ = named<QPushButton>(window, "按钮_搜索患者");
    loadMoreButton_ = named<QPushButton>(window, "按钮_加载更多");
    nameOrPhoneMode_ = named<QAction>(window, "患者查询模糊搜索_姓名或手机号模糊搜索");
    recordNumberMode_ = named<QAction>(window, "患者查询模糊搜索_病例号模糊搜索");
    popupMenu_ = named<QMenu>(window, "患者列表框菜单");
    searchIndexBuild_ = new SearchIndexIdleBuild(this);
    connectControls(window);
    connectMenus(window);
}

void PatientListController::connectControls(QMainWindow&) {
    if (list_) {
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
        list_->setContextMenuPolicy(Qt::CustomContextMenu);
        list_->installEventFilter(this);
        connect(list_, &QAbstractItemView::doubleClicked, this, &PatientListController::openSelectedPatient);
        connect(list_, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& position) { showPopupMenu(list_->viewport()->mapToGlobal(position)); });
    }
    if (searchBox_) searchBox_->installEventFilter(this);
    if (searchButton_) {
        searchButton_->installEventFilter(this);
        connect(searchButton_, &QPushButton::clicked, this, &PatientListController::search);
    }
    if (loadMoreButton_) {
        loadMoreButton_->installEventFilter(this);
        connect(loadMoreButton_, &QPushButton::clicked, this, &PatientListController::loadMore);
    }
}

void PatientListController::connectMenus(QMainWindow& window) {
    const auto onTrigger = [&window, this](const char* name, auto handler) {
        if (auto* action = named<QAction>(window, name)) connect(action, &QAction::triggered, this, handler);
    };
    onTrigger("查看_刷新", [this] { refresh(); });
    onTrigger("患者列表框菜单_刷新", [this] { refresh(); });
    onTrigger("患者列表框菜单_复制患者姓名", [this] { copySelectedCell(PatientListModel::NameColumn); });
    onTrigger("患者列表框菜单_复制患者手机号", [this] { copySelectedCell(PatientListModel::PhoneColumn); });
    onTrigger("患者列表框菜单_复制患者病历号", [this] { copySelectedCell(PatientListModel::RecordIdColumn); });
    onTrigger("患者列表框菜单_复制全部个人信息", [this] { copyPersonalInfo(); });
    // The items toggle themselves before triggered arrives; the handlers decide from the state before.
    // However a mode gets chosen (start-up, the menu), the index is built or freed to suit it.
    for (QAction* mode : {nameOrPhoneMode_, recordNumberMode_}) {
        if (mode) connect(mode, &QAction::toggled, this, [this] { searchIndexBuild_->setWanted(fuzzyModeChosen()); });
    }
    if (nameOrPhoneMode_) {
        nameOrPhoneMode_->setCheckable(true);
        connect(nameOrPhoneMode_, &QAction::triggered, this, [this](bool checked) { switchNameOrPhoneMode(!checked); });
    }
    if (recordNumberMode_) {
        recordNumberMode_->setCheckable(true);
        connect(recordNumberMode_, &QAction::triggered, this,
                [this](bool checked) { switchRecordNumberMode(!checked); });
    }
}

int PatientListController::selectedRow() const {
    if (!list_ || !list_->selectionModel()) return -1;
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void PatientListController::selectRow(int row) {
    if (!list_ || row < 0 || row >= model_->rowCount()) return;
    list_->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PatientListController::focusList() {
    if (list_) list_->setFocus(Qt::OtherFocusReason);
}

void PatientListController::search() {
    const QString text = searchBox_ ? searchBox_->text() : QString();
    if (text.isEmpty()) {
        loadPatientPage(true);
        focusList();
        return;
    }
    PatientSearchMode mode = PatientSearchMode::Exact;
    if (nameOrPhoneMode_ && nameOrPhoneMode_->isChecked()) {
        mode = PatientSearchMode::NameOrPhone;
    } else if (recordNumberMode_ && recordNumberMode_->isChecked()) {
        mode = PatientSearchMode::RecordNumber;
    }
    std::optional<PatientListRows> rows = searchPatients(text, mode);
    if (mode != PatientSearchMode::Exact) searchIndexBuild_->resume();
    if (!rows) {
        reportPatientTableError();
        return;
    }
    if (mode == PatientSearchMode::Exact && rows->rowids.empty()) {
        showInformation(QStringLiteral("未找到患者！"), QStringLiteral("信息"));
        searchBox_->clear();
        searchBox_->setFocus(Qt::OtherFocusReason);
        return;
    }
    model_->replaceRows(std::move(*rows), patientRowReader());
    focusList();
    selectRow(0);
    searchBox_->clear();
    program().patientListIsSearchResult = true;
}

void PatientListController::loadMore() {
    if (program().patientListIsSearchResult) {
        loadPatientPage(true);
        selectRow(0);
    } else {
        const int shown = model_->rowCount();
        loadPatientPage(false);
        if (list_ && shown + 8 < model_->rowCount()) list_->scrollTo(model_->index(shown + 8, 0));
        selectRow(shown);
    }
    focusList();
    program().patientListIsSearchResult = false;
}

void PatientListController::refresh() {
    loadPatientPage(true);
    focusList();
}

void PatientListController::openSelectedPatient() {
    const int row = selectedRow();
    if (row < 0) return;
    program().currentMedicalRecordId = model_->cell(row, PatientListModel::RecordIdColumn);
    openCaseViewWindow();
}

void PatientListController::showPopupMenu(const QPoint& globalPosition) {
    if (!popupMenu_ || selectedRow() < 0) return;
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
    const std::optional<PatientFields> patient = findPatientFields(model_->cell(row, PatientListModel::RecordIdColumn));
    if (!patient) {
        showInformation(QStringLiteral("查找个人信息失败。"));
        return;
    }
    QGuiApplication::clipboard()->setText(personalInfoText(*patient));
}

void PatientListController::switchNameOrPhoneMode(bool wasChecked) {
    if (!nameOrPhoneMode_) return;
    if (wasChecked) {
        writeFuzzyMode(QStringLiteral("0"));
        nameOrPhoneMode_->setChecked(false);
        showInformation(QStringLiteral("模糊搜索已关闭。"), QStringLiteral("恭喜"));
        return;
    }
    writeFuzzyMode(QStringLiteral("1"));
    nameOrPhoneMode_->setChecked(true);
    if (recordNumberMode_) recordNumberMode_->setChecked(false);
    showInformation(QStringLiteral("姓名或者手机号模糊搜索功能设置成功！"), QStringLiteral("恭喜"));
}

void PatientListController::switchRecordNumberMode(bool wasChecked) {
    if (!recordNumberMode_) return;
    if (wasChecked) {
        writeFuzzyMode(QStringLiteral("0"));
        recordNumberMode_->setChecked(false);
        showInformation(QStringLiteral("模糊搜索已关闭。"), QStringLiteral("恭喜"));
        return;
    }
    writeFuzzyMode(QStringLiteral("2"));
    if (nameOrPhoneMode_) nameOrPhoneMode_->setChecked(false);
    recordNumberMode_->setChecked(true);
    showInformation(QStringLiteral("病例号模糊搜索功能设置成功！"), QStringLiteral("恭喜"));
}

bool PatientListController::fuzzyModeChosen() const {
    return (nameOrPhoneMode_ && nameOrPhoneMode_->isChecked()) || (recordNumberMode_ && recordNumberMode_->isChecked());
}

bool PatientListController::handleListKey(int key) {
    if (isEnter(key)) {
        openSelectedPatient();
        return true;
    }
    if (key == Qt::Key_Menu) {
        showPopupMenu(QCursor::pos());
        return true;
    }
    if (key == Qt::Key_Down && !program().patientListIsSearchResult) {
        const int rows = model_->rowCount();
        // The next page arrives before the list moves, so Down walks on into it.
        if (rows == 0 || selectedRow() == rows - 1) loadPatientPage(false);
    }
    return false;
}

bool PatientListController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto& keyEvent = static_cast<const QKeyEvent&>(*event);
    if (!isPlainKey(keyEvent)) return false;
    const int key = keyEvent.key();
    if (watched == list_) return handleListKey(key);
    if (!isEnter(key)) return false;
    if (watched == searchBox_ || watched == searchButton_) {
        search();
        return true;
    }
    if (watched == loadMoreButton_) {
        loadMoreButton_->click();
        return true;
    }
    return false;
}

}  // namespace qarn
