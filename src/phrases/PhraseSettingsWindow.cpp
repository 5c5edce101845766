/*
 * Lets the user add, delete and clear stored quick phrases, one category at a time. The category
 * box drives the window: a change empties the table, reads the new category's phrases and adapts
 * the body-part controls. The button handlers change only the store and never the table; the table
 * is read again when the phrasesChanged event arrives. Store errors go to the log, while the user
 * sees a fixed message.
 */
#include "phrases/PhraseSettingsWindow.h"

#include "phrases/PhraseListModel.h"
#include "phrases/PhraseOpeners.h"
#include "records/ClinicRecords.h"
#include "records/PhraseStore.h"
#include "ui/EditFormat.h"
#include "ui/FormControls.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/UnreachableServer.h"
#include "ui/WindowPlacement.h"

#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qarn {
namespace {

constexpr QSize buttonSize(200, 60);
const QString congratulations = QStringLiteral("恭喜");
const QString failure = QStringLiteral("错误");

}  // namespace

PhraseSettingsWindow::PhraseSettingsWindow(ClinicRecords& records, QWidget* parent)
    : QDialog(parent), records_(records) {
    setObjectName(QStringLiteral("PhraseSettingsWindow"));
    setWindowTitle(QStringLiteral("快捷短语设置"));
    setAccessibleName(windowTitle());
    buildControls();
    prepareWindow(*this, QSize(1523, 655));
    applySharedEditFormat(*phraseBox_);
    // The category box got its first entry before its signal was connected, so the first list has
    // to be loaded by hand.
    chooseCategory();
    connect(&records_.events, &RecordEvents::phrasesChanged, this, &PhraseSettingsWindow::rebuildList);
}

void PhraseSettingsWindow::buildControls() {
    categoryBox_ = new QComboBox(this);
    categoryBox_->setObjectName(QStringLiteral("组合框_短语分类"));
    // The order of the entries matters: category() works out the category number from the position
    // in this box.
    for (const PhraseCategory& category : phraseCategories())
        categoryBox_->addItem(QString::fromUtf16(category.settingsName));
    bodyPartBox_ = new QComboBox(this);
    bodyPartBox_->setObjectName(QStringLiteral("组合框_部位"));
    // The position in this box is what addPhrase stores as the body part, so the names must stay
    // in the order of bodyPartNames().
    bodyPartBox_->addItems(bodyPartNames());
    for (QComboBox* box : {categoryBox_, bodyPartBox_}) box->setMinimumSize(260, 48);
    phraseBox_ = new QTextEdit(this);
    phraseBox_->setObjectName(QStringLiteral("编辑框_短语"));
    // Formatting in pasted text is dropped; phrases are stored as plain text.
    phraseBox_->setAcceptRichText(false);
    phraseBox_->setMaximumHeight(140);

    rows_ = new PhraseListModel(this);
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("列表框_短语"));
    list_->setAccessibleName(QStringLiteral("短语列表"));
    list_->setModel(rows_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setWordWrap(false);
    list_->verticalHeader()->hide();
    // Though hidden, this header still sets the row heights; fixed sections keep it from measuring
    // the rows.
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->setColumnWidth(PhraseListModel::NumberColumn, 100);
    list_->setColumnWidth(PhraseListModel::BodyPartColumn, 200);
    // The phrase column keeps its width; a wider list leaves the room after it empty.
    list_->setColumnWidth(PhraseListModel::PhraseColumn, 1024);

    auto* addButton = makeEnterButton(this, QStringLiteral("按钮_添加"), QStringLiteral("添加"), buttonSize);
    auto* deleteButton = makeEnterButton(this, QStringLiteral("按钮_删除"), QStringLiteral("删除"), buttonSize);
    auto* clearButton = makeEnterButton(this, QStringLiteral("按钮_清空"), QStringLiteral("清空"), buttonSize);
    auto* closeButton = makeEnterButton(this, QStringLiteral("按钮_关闭"), QStringLiteral("关闭"), buttonSize);

    auto* fields = new QGridLayout;
    const auto addField = [this, fields](int row, int column, const QString& caption, QWidget* input) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(input);
        // Drops the closing colon, so the caption "部位：" gives the accessible name "部位".
        input->setAccessibleName(caption.chopped(1));
        fields->addWidget(label, row, column);
        fields->addWidget(input, row, column + 1);
    };
    addField(0, 0, QStringLiteral("短语适用："), categoryBox_);
    addField(0, 2, QStringLiteral("部位："), bodyPartBox_);
    // The two label and input pairs fill columns 0 to 3; the empty column 4 takes the spare width,
    // so the boxes are not stretched.
    fields->setColumnStretch(4, 1);
    auto* phraseRow = new QHBoxLayout;
    auto* phraseLabel = new QLabel(QStringLiteral("短语："), this);
    phraseLabel->setBuddy(phraseBox_);
    phraseBox_->setAccessibleName(QStringLiteral("短语"));
    phraseRow->addWidget(phraseLabel, 0, Qt::AlignTop);
    phraseRow->addWidget(phraseBox_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {addButton, deleteButton, clearButton, closeButton}) buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(phraseRow);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    // Connected only after everything is built. The first addItem changes the current index, and
    // chooseCategory would then run before the body-part box and the list exist.
    connect(categoryBox_, &QComboBox::currentIndexChanged, this, &PhraseSettingsWindow::chooseCategory);
    connect(addButton, &QPushButton::clicked, this, &PhraseSettingsWindow::addPhrase);
    connect(deleteButton, &QPushButton::clicked, this, &PhraseSettingsWindow::deletePhrase);
    connect(clearButton, &QPushButton::clicked, this, &PhraseSettingsWindow::clearAllPhrases);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Category numbers start at 1 and box positions at 0, so the first entry is category 1. This holds
// only while phraseCategories() lists the categories in number order without gaps.
int PhraseSettingsWindow::category() const {
    return categoryBox_->currentIndex() + 1;
}

// The list allows a single selected row, so the first entry is the whole selection; -1 stands for
// none.
int PhraseSettingsWindow::selectedRow() const {
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void PhraseSettingsWindow::chooseCategory() {
    // The list of the category left is never shown as the new one's, even when that cannot be read.
    rows_->replaceRows({});
    rebuildList();
    // Addresses belong to no body part, so the box is disabled and the column hidden for them;
    // choosing another category brings both back.
    const bool address = category() == addressPhraseCategory;
    bodyPartBox_->setEnabled(!address);
    list_->setColumnHidden(PhraseListModel::BodyPartColumn, address);
}

// Runs on a change of category and on each phrasesChanged event, and reads whichever category is
// chosen at that moment.
void PhraseSettingsWindow::rebuildList() {
    // The server cannot be reached: the list shown stays, and the user is told.
    if (auto rows = valueToShow(records_.store().phraseRows(category()), {})) rows_->replaceRows(std::move(*rows));
}

void PhraseSettingsWindow::addPhrase() {
    const QString phrase = phraseBox_->toPlainText();
    if (phrase.isEmpty()) {
        showInformation(QStringLiteral("您还没有输入短语内容，请输入短语内容后在进行添加。"));
        phraseBox_->setFocus();
        return;
    }
    // On failure the typed text stays in the box, so the user can try again without retyping it.
    // After a success only the text is cleared; category and body part stay chosen for the next
    // phrase.
    if (const StoreResult<RecordKey> added = records_.store().addPhrase(category(), bodyPartBox_->currentIndex(), phrase);
        !added) {
        qWarning().noquote() << added.error();
        showError(QStringLiteral("添加数据失败！"), failure);
        return;
    }
    showInformation(QStringLiteral("添加成功！"), congratulations);
    phraseBox_->clear();
    phraseBox_->setFocus();
}

void PhraseSettingsWindow::deletePhrase() {
    // An empty list is checked before the selection, because it too has no selected row and would
    // otherwise get the message that asks the user to select one.
    if (rows_->rowCount() == 0) {
        showError(QStringLiteral("该数据库为空，无法删除。"), failure);
        return;
    }
    const int row = selectedRow();
    if (row < 0) {
        // Without a row there is nothing to ask about: the question would name no phrase.
        showError(QStringLiteral("请选中您要删除的短语。"), failure);
        list_->setFocus();
        return;
    }
    if (!confirmDestruction(QStringLiteral("您确定要删除本条数据吗？"), QStringLiteral("询问"))) return;
    // The store gets the phrase's stable key, not the number shown in the list, which is only the
    // row's place.
    const StoreStatus deleted = records_.store().deletePhrase(category(), rows_->keyAt(row));
    // Tested before the general failure, so that a phrase that is no longer there gets its own
    // message.
    if (deleted.notFound()) {
        showError(QStringLiteral("跳到相应字段失败，无法删除。"), QStringLiteral("信息："));
        return;
    }
    if (!deleted) {
        qWarning().noquote() << deleted.error();
        showError(QStringLiteral("删除失败！"), failure);
        return;
    }
    showInformation(QStringLiteral("删除成功！"), congratulations);
    list_->setFocus();
}

// No category is passed to the store: this is not limited to the list on screen, which is why two
// questions must both be confirmed before anything is removed.
void PhraseSettingsWindow::clearAllPhrases() {
    const QString warning = QStringLiteral("警告");
    if (!confirmDestruction(QStringLiteral("确定要清空当前全部短语吗？"), warning)) return;
    if (!confirmDestruction(QStringLiteral("再次确认，您真的要清空当前全部的快捷短语吗？"), warning)) return;
    const PhraseClearing cleared = records_.store().clearAllPhrases();
    if (!cleared.ok()) {
        qWarning().noquote() << cleared.error;
        // Each category has its own failure text. The lookup relies on failedCategory being set to
        // a known category whenever ok() is false.
        showError(QString::fromUtf16(phraseCategory(*cleared.failedCategory)->clearFailureMessage), failure);
        return;
    }
    showInformation(QStringLiteral("全部短语数据已清空！"), congratulations);
}

void openPhraseSettingsWindow(ClinicRecords& records) {
    // The window lives on the stack and is destroyed on return, which also ends its connection to
    // the record events.
    PhraseSettingsWindow window(records);
    openModal(window);
}

}  // namespace qarn
