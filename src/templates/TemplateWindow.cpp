/*
 * Runs the template management window: a paged list with commands to add, edit, delete, export and
 * import. Pages are appended through showPage, which also decides whether the load-more button
 * stays enabled. Commands that may change the templates hold a guard from follower_ while they
 * work and then go back to the first page themselves; a templatesChanged event leads to the same
 * reload. Rows are turned into stable keys before the store or the edit window is asked for a
 * template.
 */
#include "templates/TemplateWindow.h"

#include "records/ClinicRecords.h"
#include "records/TemplateStore.h"
#include "templates/AddTemplateWindow.h"
#include "templates/TemplateExchangeCommands.h"
#include "templates/TemplateListModel.h"
#include "templates/TemplateOpeners.h"
#include "ui/EnterAsClick.h"
#include "ui/FormControls.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/NarrowArrangements.h"
#include "ui/UnreachableServer.h"
#include "ui/WindowPlacement.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace qarn {
namespace {

constexpr QSize buttonSize(170, 60);
// 加载更多 scrolls this many rows past the first new one into view.
constexpr int rowsShownAfterLoad = 12;

}  // namespace

TemplateWindow::TemplateWindow(ClinicRecords& records, QWidget* parent) : QDialog(parent), records_(records) {
    setObjectName(QStringLiteral("TemplateWindow"));
    setWindowTitle(QStringLiteral("病例模板管理"));
    setAccessibleName(windowTitle());
    buildControls();
    prepareWindow(*this, QSize(1550, 683));
    // The list is filled during construction, so the message about an empty list appears before
    // the window itself opens.
    loadPage(1);
    follower_.follow(records_.events, &RecordEvents::templatesChanged, this, [this] { reloadFirstPage(); });
}

// The model and view come first, since the layout and the event filter need them. loadMoreButton_
// is the one button kept as a member, because paging switches it on and off later.
void TemplateWindow::buildControls() {
    rows_ = new TemplateListModel(TemplateListModel::Columns::Management, this);
    list_ = makeTemplateList(this, QStringLiteral("列表框_模板信息"), QStringLiteral("模板信息"), rows_);
    list_->installEventFilter(this);

    auto* addButton = makeEnterButton(this, QStringLiteral("按钮_添加模板"), QStringLiteral("添加模板"), buttonSize);
    auto* editButton = makeEnterButton(this, QStringLiteral("按钮_编辑模板"), QStringLiteral("编辑模板"), buttonSize);
    auto* deleteButton = makeEnterButton(this, QStringLiteral("按钮_删除模板"), QStringLiteral("删除模板"), buttonSize);
    loadMoreButton_ = makeEnterButton(this, QStringLiteral("按钮_加载更多"), QStringLiteral("加载更多"), buttonSize);
    auto* exportButton = makeEnterButton(this, QStringLiteral("按钮_导出模板"), QStringLiteral("导出模板"), buttonSize);
    auto* importButton = makeEnterButton(this, QStringLiteral("按钮_导入模板"), QStringLiteral("导入模板"), buttonSize);
    auto* closeButton = makeEnterButton(this, QStringLiteral("按钮_关闭"), QStringLiteral("关闭"), buttonSize);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {addButton, editButton, deleteButton, loadMoreButton_}) buttons->addWidget(button);
    buttons->addStretch(1);
    for (QPushButton* button : {exportButton, importButton, closeButton}) buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    offerWrapping(*this, *buttons);

    connect(addButton, &QPushButton::clicked, this, &TemplateWindow::addTemplate);
    connect(editButton, &QPushButton::clicked, this, &TemplateWindow::editTemplate);
    connect(deleteButton, &QPushButton::clicked, this, &TemplateWindow::deleteTemplate);
    connect(loadMoreButton_, &QPushButton::clicked, this, &TemplateWindow::loadMore);
    connect(exportButton, &QPushButton::clicked, this, &TemplateWindow::exportTemplates);
    connect(importButton, &QPushButton::clicked, this, &TemplateWindow::importTemplates);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Appends without clearing, so the caller must pass the number that follows the last row listed,
// or 1 for an empty list.
void TemplateWindow::loadPage(int start) {
    showPage(start, false);
}

// Both reads are finished before the list is touched, so a failure in either one leaves rows and
// button as they were.
void TemplateWindow::showPage(int start, bool fromTop) {
    RecordStore& store = records_.store();
    // The server cannot be reached: the list shown stays, and the user is told once.
    const std::optional<int> count = valueToShow(store.templateCount(), 0);
    if (!count) return;
    std::vector<TemplateRow> page;
    // An empty table skips the second read and goes on to the message below.
    if (*count > 0) {
        std::optional<std::vector<TemplateRow>> read = valueToShow(store.templateRows(start, pageSize), {});
        if (!read) return;
        page = std::move(*read);
    }
    // Must come before lastNumber() is read below: a reload then starts from 0, while a further
    // page continues from the last row listed.
    if (fromTop) rows_->clear();
    // A first answer only: more than one page's worth of templates may enable the button, and the
    // check after the loop can still disable it.
    loadMoreButton_->setEnabled(*count > pageSize);
    if (*count == 0) {
        showInformation(QStringLiteral("病例模板为空，请添加病例模板。"));
        rows_->clear();
        return;
    }
    std::vector<TemplateRow> appended;
    int last = rows_->lastNumber();
    for (const TemplateRow& row : page) {
        // Stops once the last template is listed, so a repeated final record is not added twice.
        // With 53 templates and 50 listed, rows 51 to 53 are appended and last reaches 53; that
        // page is shorter than 50, so the button is disabled.
        if (last == *count) break;
        appended.push_back(row);
        last = row.number;
    }
    // The page is read record by record as if the table went on: a page that ran past the end
    // reads the last template once more, finds it listed already and disables the button. A page
    // that ends exactly on the last template leaves it enabled until the next load finds nothing.
    if (last == *count && (static_cast<int>(page.size()) < pageSize || page.size() > appended.size()))
        loadMoreButton_->setEnabled(false);
    rows_->appendRows(std::move(appended));
}

// The old row count doubles as the index of the first new row, because rows are only appended
// here.
void TemplateWindow::loadMore() {
    const int before = rows_->rowCount();
    loadPage(rows_->lastNumber() + 1);
    // Nothing was added, either at the end of the table or because the server gave no answer;
    // selection and scroll position stay.
    if (rows_->rowCount() == before) return;
    list_->selectRow(before);
    list_->setFocus();
    // Limited to the last row: going from 50 to 100 rows scrolls to index 62, going from 50 to 55
    // scrolls to index 54.
    list_->scrollTo(rows_->index(std::min(before + rowsShownAfterLoad, rows_->rowCount() - 1), 0));
}

// Pages loaded earlier are dropped, so the list shrinks back to its first page.
void TemplateWindow::reloadFirstPage() {
    showPage(1, true);
}

// Returns -1 without a selection. The view allows one selected row at most, so the first entry is
// the whole selection.
int TemplateWindow::selectedRow() const {
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TemplateWindow::addTemplate() {
    // The guard lives until the function returns and so covers both the modal window and the
    // reload after it.
    const auto own = follower_.ownChange();
    AddTemplateWindow window(records_, 0);
    openModal(window);
    list_->setFocus();
    // The reload happens whether the window saved or was cancelled, as its result is not looked
    // at.
    reloadFirstPage();
}

void TemplateWindow::editTemplate() {
    const int row = selectedRow();
    if (row < 0) {
        showInformation(QStringLiteral("请选择您要编辑的病例模板。"));
        list_->setFocus();
        return;
    }
    const auto own = follower_.ownChange();
    // The key is taken from the row before the window opens, so a list that changes meanwhile
    // cannot redirect the edit to another template.
    AddTemplateWindow window(records_, rows_->keyAt(row));
    // The window has already told the user why it could not read the template, so no second
    // message is shown.
    if (!window.isReady()) return;
    openModal(window);
    reloadFirstPage();
}

void TemplateWindow::deleteTemplate() {
    // The question comes first, as it always has; the selection is checked after it.
    if (!confirmDestruction(QStringLiteral("是否删除该模板？"), QStringLiteral("删除提示"), MessageIcon::Question,
                            MessageButtons::YesNo))
        return;
    const int row = selectedRow();
    if (row < 0) {
        showInformation(QStringLiteral("请在列表中选择您要删除的模板。"));
        list_->setFocus();
        return;
    }
    // Taken only after the question and the selection check, so cancelling never creates it.
    const auto own = follower_.ownChange();
    const StoreStatus deleted = records_.store().deleteTemplate(rows_->keyAt(row));
    // Tested before the general failure so that a template that is already gone gets its own
    // message and no log entry. Both failures return without a reload.
    if (deleted.notFound()) {
        showError(QStringLiteral("无法跳到相应记录，删除失败。"), QStringLiteral("信息："));
        return;
    }
    if (!deleted) {
        qWarning().noquote() << deleted.error();
        showError(QStringLiteral("删除失败。"), QStringLiteral("信息："));
        return;
    }
    showInformation(QStringLiteral("删除成功。"), QStringLiteral("恭喜"));
    reloadFirstPage();
}

// Exporting takes no guard and does not reload, as the list shown is not affected by it.
void TemplateWindow::exportTemplates() {
    exportTemplatesToDesktop(records_);
}

void TemplateWindow::importTemplates() {
    // Held while the file is chosen, copied and reported, and during the reload. A cancelled or
    // refused import returns false and leaves the list alone.
    const auto own = follower_.ownChange();
    if (importTemplateFile(records_)) reloadFirstPage();
}

// Down on the last row acts as the load-more button while that button is enabled. The key is
// consumed because loadMore already selects the first new row; passing it on would move one row
// further. With the button disabled the view handles the key as usual.
bool TemplateWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int current = list_->currentIndex().row();
        if (key->key() == Qt::Key_Down && isPlainKey(*key) && rows_->rowCount() > 0 &&
            current == rows_->rowCount() - 1 && loadMoreButton_->isEnabled()) {
            loadMore();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The window lives on the stack, so openModal must not return before the window has closed.
void openTemplateWindow(ClinicRecords& records) {
    TemplateWindow window(records);
    openModal(window);
}

}  // namespace qarn
