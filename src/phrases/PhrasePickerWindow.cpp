#include "phrases/PhrasePickerWindow.h"

#include "phrases/PhraseOpeners.h"
#include "records/ClinicRecords.h"
#include "records/PhraseStore.h"
#include "ui/EditFormat.h"
#include "ui/EnterAsClick.h"
#include "ui/FormControls.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/SoundCues.h"
#include "ui/UnreachableServer.h"
#include "ui/WindowPlacement.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qarn {

PhrasePickerWindow::PhrasePickerWindow(ClinicRecords& records, int phraseCategory, QWidget* parent)
    : QDialog(parent),
      records_(records),
      category_(phraseCategory),
      addressMode_(phraseCategory == addressPhraseCategory) {
    setObjectName(QStringLiteral("PhrasePickerWindow"));
    buildControls();
    prepareWindow(*this, QSize(829, 635));
    // The body parts and phrases are read from a distance: larger than the window's own text.
    for (QWidget* large : {static_cast<QWidget*>(bodyParts_), static_cast<QWidget*>(list_)}) {
        QFont font = large->font();
        font.setPointSize(18);
        large->setFont(font);
    }

    const std::optional<PhraseCategory> category = qarn::phraseCategory(category_);
    if (!category) {
        showError(QStringLiteral("传参错误"), QStringLiteral("信息："));
        closedWhileOpening_ = true;
        reject();
        return;
    }
    setWindowTitle(QString::fromUtf16(category->pickerTitle));
    setAccessibleName(windowTitle());
    if (addressMode_) {
        phrases_->setStringList(readPhrases(-1));
        if (phrases_->rowCount() > 0) list_->setCurrentIndex(phrases_->index(0));
        bodyParts_->setEnabled(false);
        assembly_->setEnabled(false);
        confirmButton_->hide();
        list_->setFocus();
        return;
    }
    // The first body part is chosen when the picker opens, so that its phrases are listed at once
    // and a doctor who wants 头面部 (the most common) starts right in the list.
    bodyParts_->setCurrentItem(bodyParts_->topLevelItem(0));
    list_->setFocus();
}

void PhrasePickerWindow::buildControls() {
    bodyParts_ = new QTreeWidget(this);
    bodyParts_->setObjectName(QStringLiteral("树型框_部位"));
    bodyParts_->setAccessibleName(QStringLiteral("部位"));
    bodyParts_->setHeaderHidden(true);
    bodyParts_->setRootIsDecorated(false);
    bodyParts_->setFixedWidth(180);
    for (const QString& part : bodyPartNames()) bodyParts_->addTopLevelItem(new QTreeWidgetItem({part}));

    phrases_ = new QStringListModel(this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("列表框_短语"));
    list_->setAccessibleName(QStringLiteral("短语"));
    list_->setModel(phrases_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // One line per phrase, so a list of thousands is laid out without measuring each one.
    list_->setUniformItemSizes(true);
    list_->setWordWrap(false);

    assembly_ = new QTextEdit(this);
    assembly_->setObjectName(QStringLiteral("编辑框_内容"));
    assembly_->setAccessibleName(QStringLiteral("内容"));
    assembly_->setAcceptRichText(false);
    applySharedEditFormat(*assembly_);

    confirmButton_ = makeEnterButton(this, QStringLiteral("按钮_确定"), QStringLiteral("确定添加"), QSize(200, 60));

    auto* right = new QVBoxLayout;
    right->addWidget(list_, 3);
    right->addWidget(assembly_, 2);
    auto* top = new QHBoxLayout;
    top->addWidget(bodyParts_);
    top->addLayout(right, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(confirmButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(bodyParts_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { showBodyPart(item ? bodyParts_->indexOfTopLevelItem(item) : -1); });
    connect(list_, &QListView::doubleClicked, this, &PhrasePickerWindow::choosePhrase);
    connect(confirmButton_, &QPushButton::clicked, this, &PhrasePickerWindow::confirm);
    bodyParts_->installEventFilter(this);
    list_->installEventFilter(this);
}

void PhrasePickerWindow::showBodyPart(int location) {
    if (addressMode_) return;
    phrases_->setStringList(location < 0 ? QStringList() : readPhrases(location));
    // The first phrase stands selected, so that Enter after moving into the list gathers it and
    // Down goes on to the second.
    if (phrases_->rowCount() > 0) list_->setCurrentIndex(phrases_->index(0));
}

QStringList PhrasePickerWindow::readPhrases(int location) {
    // A table that cannot be read is not reported: its list stays empty. An unreachable server is
    // told, and the list is emptied too: another body part's phrases are never shown as these.
    return valueToShow(records_.store().phrasesOf(category_, location), {}).value_or(QStringList());
}

void PhrasePickerWindow::choosePhrase() {
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    const QString phrase = selected.first().data().toString();
    if (addressMode_) {
        picked_ = phrase;
        accept();
        playCue(QStringLiteral("添加成功.WAV"));
        return;
    }
    QTextCursor end = assembly_->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(phrase);
    assembly_->setTextCursor(end);
    playCue(QStringLiteral("添加成功.WAV"));
}

void PhrasePickerWindow::confirm() {
    picked_ = assembly_->toPlainText();
    accept();
}

bool PhrasePickerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !isPlainEnter(*static_cast<QKeyEvent*>(event)))
        return QDialog::eventFilter(watched, event);
    if (watched == bodyParts_) {
        list_->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == list_) {
        choosePhrase();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<QString> openPhrasePickerWindow(ClinicRecords& records, int phraseCategory) {
    PhrasePickerWindow window(records, phraseCategory);
    if (window.closedWhileOpening()) return std::nullopt;
    openModal(window);
    return window.pickedText();
}

}  // namespace qarn
