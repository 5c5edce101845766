/*
 * Shows one dialog for both adding a case template and editing an existing one; editing() tells
 * the two apart. The constructor builds the boxes first, then, when editing, loads the stored
 * template into them. Saving gathers the boxes into a TemplateRecord and adds or replaces it
 * through the record store. The text boxes, caseTextFields and the record's texts share one index,
 * so their order must stay the same.
 */
#include "templates/AddTemplateWindow.h"

#include "records/ClinicRecords.h"
#include "records/TemplateStore.h"
#include "ui/EditFormat.h"
#include "ui/FormControls.h"
#include "ui/Messages.h"
#include "ui/UnreachableServer.h"
#include "ui/WindowPlacement.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qarn {
namespace {

constexpr QSize buttonSize(180, 60);

QTextEdit* makeTextBox(QWidget* parent, const QString& objectName, const QString& caption) {
    auto* box = new QTextEdit(parent);
    box->setObjectName(objectName);
    box->setAccessibleName(caption);
    // Pasted text loses its formatting, in keeping with the plain text that is loaded and saved.
    box->setAcceptRichText(false);
    return box;
}

}  // namespace

AddTemplateWindow::AddTemplateWindow(ClinicRecords& records, std::int64_t templateKey, QWidget* parent)
    : QDialog(parent), records_(records), templateKey_(templateKey) {
    setObjectName(QStringLiteral("AddTemplateWindow"));
    setWindowTitle(QStringLiteral("添加病例模板"));
    setAccessibleName(windowTitle());
    buildControls();
    prepareWindow(*this, QSize(1375, 591));
    // The boxes exist only after buildControls(), so the shared format cannot be applied earlier.
    applySharedEditFormat(*titleBox_);
    for (QTextEdit* box : texts_) applySharedEditFormat(*box);
    if (!editing()) return;

    // The button was made with the wording for adding; its accessible name is a separate property
    // and has to follow the new text.
    saveButton_->setText(QStringLiteral("确定编辑"));
    saveButton_->setAccessibleName(saveButton_->text());
    const StoreResult<TemplateRecord> stored = records_.store().findTemplate(templateKey_);
    if (!stored) {
        qWarning().noquote() << stored.error();
        // A template gone since the list was filled leaves the boxes empty; saving then fails. An
        // unreachable server is told, and the window is not opened with empty boxes, whose save
        // would overwrite the template.
        ready_ = !toldServerUnreachable(stored.failureKind());
        return;
    }
    titleBox_->setPlainText(stored->title);
    // Relies on stored->texts having an entry for each index of texts_.
    for (std::size_t text = 0; text < texts_.size(); ++text) texts_[text]->setPlainText(stored->texts[text]);
}

void AddTemplateWindow::buildControls() {
    titleBox_ = makeTextBox(this, QStringLiteral("编辑框_病名"), QStringLiteral("模板名(病名)"));
    titleBox_->setFixedHeight(64);
    auto* grid = new QGridLayout;
    auto* titleLabel = new QLabel(QStringLiteral("模板名(病名)："), this);
    titleLabel->setBuddy(titleBox_);
    grid->addWidget(titleLabel, 0, 0);
    // The title box spans columns 1 to 5, the full width of the three label and box pairs below
    // it.
    grid->addWidget(titleBox_, 0, 1, 1, 5);
    constexpr int perRow = 3;
    for (std::size_t text = 0; text < texts_.size(); ++text) {
        const CaseTextField& field = caseTextFields[text];
        const QString caption = QString::fromUtf16(field.caption);
        texts_[text] = makeTextBox(this, QString::fromUtf16(field.objectName), caption);
        auto* label = new QLabel(caption + QStringLiteral("："), this);
        label->setBuddy(texts_[text]);
        // Row 0 belongs to the title. Index 4, for example, lands in row 1 + 4 / 3 = 2 with its
        // label in column 2 * (4 % 3) = 2 and its box in column 3.
        const int row = 1 + static_cast<int>(text) / perRow;
        const int column = 2 * (static_cast<int>(text) % perRow);
        grid->addWidget(label, row, column, Qt::AlignTop);
        grid->addWidget(texts_[text], row, column + 1);
    }
    // Only the box columns take up extra width; the label columns 0, 2 and 4 keep to their text.
    for (int column : {1, 3, 5}) grid->setColumnStretch(column, 1);

    saveButton_ = makeEnterButton(this, QStringLiteral("按钮_确定添加"), QStringLiteral("确定添加"), buttonSize);
    auto* cancelButton = makeEnterButton(this, QStringLiteral("按钮_取消"), QStringLiteral("取消"), buttonSize);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton_);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    // The grid alone has a stretch factor, so extra height goes to the boxes and not to the button
    // row.
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    connect(saveButton_, &QPushButton::clicked, this, &AddTemplateWindow::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void AddTemplateWindow::save() {
    // Checked before the store is touched, and the dialog stays open for the title to be entered.
    if (titleBox_->toPlainText().isEmpty()) {
        showInformation(QStringLiteral("请输入病名后在进行添加。"));
        return;
    }
    TemplateRecord record;
    record.title = titleBox_->toPlainText();
    for (std::size_t text = 0; text < texts_.size(); ++text) record.texts[text] = texts_[text]->toPlainText();

    RecordStore& store = records_.store();
    // Starts as success because the adding branch changes it only on failure. addTemplate returns
    // a key and editTemplate a status, so an adding error is turned into a status to share the
    // handling below.
    StoreStatus saved = StoreStatus::done();
    if (editing()) {
        saved = store.editTemplate(templateKey_, record);
    } else if (const StoreResult<RecordKey> added = store.addTemplate(record); !added) {
        saved = StoreStatus::failed(added.error());
    }
    if (!saved) {
        qWarning().noquote() << saved.error();
        showError(QStringLiteral("添加失败。"), QStringLiteral("信息："));
        // Returning without accept() keeps the dialog and the typed texts, so saving can be tried
        // again.
        return;
    }
    showInformation(editing() ? QStringLiteral("编辑成功！") : QStringLiteral("添加成功！"), QStringLiteral("恭喜"));
    accept();
}

}  // namespace qarn
