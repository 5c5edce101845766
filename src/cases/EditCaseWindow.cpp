#include "cases/EditCaseWindow.h"

#include "backup/AutoBackup.h"
#include "cases/CaseViewRecords.h"
#include "cases/EditCaseRecord.h"
#include "phrases/PhrasePicker.h"
#include "platform/Clock.h"
#include "templates/TemplatePicker.h"
#include "text/DateTexts.h"
#include "ui/DateEditCheck.h"
#include "ui/EditFormat.h"
#include "ui/EnterAsClick.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/ProgramValues.h"
#include "ui/ScaleWindow.h"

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

struct TextField {
    const char16_t* name;
    const char16_t* label;
    int phraseCategory;  // 0: no quick phrases
};

// The nine case texts in column order, with their quick-phrase categories.
constexpr std::array<TextField, 9> textFields = {{
    {u"编辑框_主诉", u"主诉：", 1},
    {u"编辑框_现病史", u"现病史：", 2},
    {u"编辑框_体格检查", u"体格检查：", 3},
    {u"编辑框_既往史", u"既往史：", 4},
    {u"编辑框_诊断", u"诊断：", 5},
    {u"编辑框_治疗原则", u"治疗原则：", 6},
    {u"编辑框_处方", u"处方/处置：", 7},
    {u"编辑框_医生批注", u"医生批注：", 0},
    {u"编辑框_备注", u"备注：", 8},
}};

constexpr int highestAge = 150;

QString text16(const char16_t* text) {
    return QString::fromUtf16(text);
}

template <typename Control>
Control* makeControl(QWidget* parent, const QString& name, const QString& accessibleName) {
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setAccessibleName(accessibleName);
    return control;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAccessibleName(caption);
    button->setMinimumSize(200, 64);
    button->setAutoDefault(false);
    makeEnterClick(*button);
    return button;
}

void fillNumbers(QComboBox& list, int last) {
    for (int value = 0; value <= last; ++value) list.addItem(QString::number(value));
}

}  // namespace

EditCaseWindow::EditCaseWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("EditCaseWindow"));
    setAccessibleName(QStringLiteral("编辑病例"));
    buildControls();
    prepare();
    move(50, 50);
    resize(1455, 643);
    scaleWindow(*this, 100);
}

void EditCaseWindow::buildControls() {
    treatmentId_ = makeControl<QLineEdit>(this, QStringLiteral("编辑框_诊疗号"), QStringLiteral("诊疗号"));
    doctor_ = makeControl<QComboBox>(this, QStringLiteral("组合框_诊疗医师"), QStringLiteral("诊疗医师"));
    visitDate_ = makeControl<QLineEdit>(this, QStringLiteral("编辑框_就诊日期"), QStringLiteral("就诊日期"));
    hour_ = makeControl<QComboBox>(this, QStringLiteral("组合框_小时"), QStringLiteral("小时"));
    minute_ = makeControl<QComboBox>(this, QStringLiteral("组合框_分钟"), QStringLiteral("分钟"));
    age_ = makeControl<QComboBox>(this, QStringLiteral("组合框_年龄"), QStringLiteral("年龄"));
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
    for (std::size_t i = 0; i < textFields.size(); ++i) {
        const QString label = text16(textFields[i].label);
        QString accessible = label;
        accessible.chop(1);  // without the colon
        texts_[i] = makeControl<QTextEdit>(this, text16(textFields[i].name), accessible);
        texts_[i]->setAcceptRichText(false);
        texts_[i]->setTabChangesFocus(true);
        auto* caption = new QLabel(label, this);
        caption->setBuddy(texts_[i]);
        const int row = static_cast<int>(i / 3) * 2;
        const int column = static_cast<int>(i % 3);
        grid->addWidget(caption, row, column);
        grid->addWidget(texts_[i], row + 1, column);
        grid->setRowStretch(row + 1, 1);
        if (textFields[i].phraseCategory != 0) installPhrasePicker(*texts_[i], textFields[i].phraseCategory);
    }

    templateButton_ = makeButton(this, QStringLiteral("按钮_导入病例模板"), QStringLiteral("导入病例模板"));
    saveButton_ = makeButton(this, QStringLiteral("按钮_确定添加"), QStringLiteral("确定编辑"));
    cancelButton_ = makeButton(this, QStringLiteral("按钮_取消"), QStringLiteral("取消"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(templateButton_);
    bottom->addStretch(1);
    bottom->addWidget(saveButton_);
    bottom->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid, 1);
    layout->addLayout(bottom);

    connect(templateButton_, &QPushButton::clicked, this, [this] { importTemplateInto(*this); });
    connect(saveButton_, &QPushButton::clicked, this, &EditCaseWindow::save);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void EditCaseWindow::prepare() {
    const std::optional<PatientTextFields> patient = findPatientText(program().currentMedicalRecordId);
    setWindowTitle(QStringLiteral("编辑") + (patient ? patient->name : QString()) + QStringLiteral("病例"));

    fillNumbers(*hour_, 23);
    fillNumbers(*minute_, 59);
    fillNumbers(*age_, highestAge);
    doctor_->addItems(doctorNames());

    for (QTextEdit* text : texts_) applyEditFormat(*text, sharedEditFormat());
    applyEditFormat(*treatmentId_, sharedEditFormat());
    applyEditFormat(*visitDate_, sharedEditFormat());

    // The case opens as it was stored: visit time, doctor and age stay unless the user changes them.
    const std::optional<CaseTextFields> stored = readCaseTextAt(program().selectedCaseRecordNo);
    const CaseTextFields visit = stored.value_or(CaseTextFields{});
    const QDateTime visitTime = readStoredVisitTime(visit.visitDate).value_or(currentDateTime());
    visitDate_->setText(chineseDateText(visitTime.date()));
    hour_->setCurrentIndex(visitTime.time().hour());
    minute_->setCurrentIndex(visitTime.time().minute());

    if (stored) {
        int doctorIndex = doctor_->findText(visit.doctor, Qt::MatchExactly);
        if (doctorIndex < 0) {
            // A doctor removed from the list since keeps the case's own name.
            doctor_->addItem(visit.doctor);
            doctorIndex = doctor_->count() - 1;
        }
        doctor_->setCurrentIndex(doctorIndex);
    } else {
        doctor_->setCurrentIndex(doctor_->count() > 0 ? 0 : -1);
    }

    treatmentId_->setText(visit.treatmentId);
    for (std::size_t i = 0; i < texts_.size(); ++i) texts_[i]->setPlainText(visit.texts[i]);
    age_->setCurrentIndex(visit.age >= 0 && visit.age <= highestAge ? visit.age : -1);
}

void EditCaseWindow::save() {
    CaseTextFields fields;
    fields.treatmentId = treatmentId_->text();
    for (std::size_t i = 0; i < texts_.size(); ++i) fields.texts[i] = texts_[i]->toPlainText();
    fields.doctor = doctor_->currentText();
    fields.visitDate = composeStoredVisitTime(visitDate_->text(), hour_->currentText(), minute_->currentText());
    fields.age = age_->currentText().toInt();
    if (!storeEditedCase(program().selectedCaseRecordNo, program().currentMedicalRecordId, fields)) {
        showError(QStringLiteral("修改病例失败，问题在按钮_确定修改。"), QStringLiteral("错误"));
        return;
    }
    showInformation(QStringLiteral("病例修改成功！"), QStringLiteral("恭喜"));
    runAfterSaveBackup();
    accept();
}

void openEditCaseWindow() {
    EditCaseWindow window;
    openModal(window);
}

}  // namespace qarn
