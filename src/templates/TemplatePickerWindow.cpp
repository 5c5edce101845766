/*
 * Lets the user pick one template from a list that grows page by page. start_ remembers where the
 * next page begins and moves only after a successful load; a search by number replaces the list
 * with its single hit and leaves start_ alone. Choosing reads the template again by its key, keeps
 * its texts and accepts the dialog, and the opening function returns those texts once the modal
 * run is over. Button clicks and the keys caught by the event filter lead to the same three
 * actions.
 */
#include "templates/TemplatePickerWindow.h"

#include "records/ClinicRecords.h"
#include "records/TemplateStore.h"
#include "templates/TemplateListModel.h"
#include "templates/TemplateOpeners.h"
#include "ui/EditFormat.h"
#include "ui/EnterAsClick.h"
#include "ui/FormControls.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/UnreachableServer.h"
#include "ui/WindowPlacement.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qarn {
namespace {
constexpr QSize buttonSize(170, 56);
}  // namespace

TemplatePickerWindow::TemplatePickerWindow(ClinicRecords& records, QWidget* parent)
    : QDialog(parent), records_(records) {
    setObjectName(QStringLiteral("TemplatePickerWindow"));
    setWindowTitle(QStringLiteral("选择病例模板"));
    setAccessibleName(windowTitle());
    buildControls();
    prepareWindow(*this, QSize(1123, 664));
    // Runs after buildControls, which creates the model and the view that loading and selecting
    // need.
    loadMore();
    // The first template stands selected, so that Enter chooses it at once.
    if (rows_->rowCount() > 0) list_->selectRow(0);
    list_->setFocus();
}

void TemplatePickerWindow::buildControls() {
    auto* searchLabel = new QLabel(QStringLiteral("模板序号："), this);
    searchBox_ = new QLineEdit(this);
    searchBox_->setObjectName(QStringLiteral("编辑框_搜索"));
    searchBox_->setAccessibleName(QStringLiteral("模板序号"));
    searchBox_->setPlaceholderText(QStringLiteral("输入序号快速解锁"));
    searchBox_->setMinimumHeight(40);
    applySharedEditFormat(*searchBox_);
    searchLabel->setBuddy(searchBox_);
    auto* searchButton = makeEnterButton(this, QStringLiteral("按钮_搜索"), QStringLiteral("搜索(&s)"), buttonSize);
    searchButton->setAccessibleName(QStringLiteral("搜索"));

    rows_ = new TemplateListModel(TemplateListModel::Columns::Picker, this);
    list_ = makeTemplateList(this, QStringLiteral("列表框_病例插入"), QStringLiteral("病例模板"), rows_);
    auto* loadMoreButton =
        makeEnterButton(this, QStringLiteral("按钮_加载更多"), QStringLiteral("加载更多"), buttonSize);

    auto* top = new QHBoxLayout;
    top->addWidget(searchLabel);
    top->addWidget(searchBox_, 1);
    top->addWidget(searchButton);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(loadMoreButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    layout->addLayout(bottom);

    connect(searchButton, &QPushButton::clicked, this, &TemplatePickerWindow::search);
    connect(loadMoreButton, &QPushButton::clicked, this, &TemplatePickerWindow::loadMore);
    connect(list_, &QTableView::doubleClicked, this, &TemplatePickerWindow::chooseTemplate);
    // Both widgets are filtered here so that Enter in them searches or chooses before they handle
    // the key themselves.
    list_->installEventFilter(this);
    searchBox_->installEventFilter(this);
}

// Appends the page at start_. With 45 templates the loads read from 1, 21 and 41, and start_ then
// rests at 45.
void TemplatePickerWindow::loadMore() {
    RecordStore& store = records_.store();
    // The server cannot be reached: the list shown stays, and the user is told once.
    const std::optional<int> count = valueToShow(store.templateCount(), 0);
    // Three cases end here: no answer from the server, a start past the end (an empty table has
    // count 0 and start_ 1), and a list that already holds as many rows as there are templates.
    if (!count || *count < start_ || rows_->rowCount() >= *count) return;
    std::optional<std::vector<TemplateRow>> read = valueToShow(store.templateRows(start_, pageSize), {});
    if (!read) return;
    std::vector<TemplateRow> page = std::move(*read);
    // Both flags are worked out before the rows are moved into the model, which leaves page
    // unusable for such tests.
    const bool endedWithLast = !page.empty() && page.back().number == *count;
    const bool fullPage = static_cast<int>(page.size()) == pageSize;
    rows_->appendRows(std::move(page));
    // At the last template p stays on it, so a further load finds the list complete.
    if (endedWithLast) {
        start_ = *count;
    } else if (fullPage) {
        // A short page that does not end on the counted last number leaves start_ unchanged, so
        // the next load reads from the same place.
        start_ += pageSize;
    }
}

// An empty box stands for the next page. Otherwise one row is read from the number typed.
void TemplatePickerWindow::search() {
    const QString text = searchBox_->text();
    if (text.isEmpty()) {
        loadMore();
        list_->setFocus();
        return;
    }
    // Text that is not a number looks for template 0, which there never is.
    std::optional<std::vector<TemplateRow>> read = valueToShow(records_.store().templateRows(text.toInt(), 1), {});
    // The server cannot be reached: the list and the number typed stay for another try.
    if (!read) return;
    std::vector<TemplateRow> found = std::move(*read);
    // The box is cleared once the store has answered, also when no template was found, ready for
    // the next number.
    searchBox_->clear();
    if (found.empty()) {
        showInformation(QStringLiteral("为查询到病例模板。"));
        searchBox_->setFocus();
        return;
    }
    // The start number stays: a later load appends the next page after this one row.
    rows_->replaceRows(std::move(found));
    list_->selectRow(0);
    list_->setFocus();
}

// Runs on Enter and on double-click; without a selected row nothing happens.
void TemplatePickerWindow::chooseTemplate() {
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    // The lookup goes by the stable key rather than the displayed number, so it asks for the
    // template that was listed in this row.
    const StoreResult<TemplateRecord> chosen = records_.store().findTemplate(rows_->keyAt(selected.first().row()));
    if (!chosen) {
        qWarning().noquote() << chosen.error();
        // An unreachable server has its own message, so the general error below is skipped. Either
        // way the window stays open for another choice.
        if (toldServerUnreachable(chosen.failureKind())) return;
        showError(QStringLiteral("无法跳到相应记录。"), QStringLiteral("信息："));
        return;
    }
    // Stored before accept(), because the opener reads it as soon as the modal run ends. Closing
    // the window in another way leaves it empty.
    chosen_ = chosen->texts;
    accept();
}

// Enter is consumed in both widgets, so it does not reach the dialog's own key handling.
bool TemplatePickerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == searchBox_ && isPlainEnter(*key)) {
        search();
        return true;
    }
    if (watched == list_ && isPlainEnter(*key)) {
        chooseTemplate();
        return true;
    }
    // Down on the last row loads the next page and then passes the key on. At least two rows are
    // required, so Down on a single search hit does not append a page to it.
    if (watched == list_ && key->key() == Qt::Key_Down && isPlainKey(*key) && rows_->rowCount() >= 2 &&
        list_->currentIndex().row() == rows_->rowCount() - 1) {
        // The view then moves on to the first new row, which scrolls it into view.
        loadMore();
    }
    return QDialog::eventFilter(watched, event);
}

// The result is copied out of the window before the window, a local object, is destroyed.
std::optional<CaseTexts> openTemplatePickerWindow(ClinicRecords& records) {
    TemplatePickerWindow window(records);
    openModal(window);
    return window.chosen();
}

}  // namespace qarn
