/*
 * Shows the stored print switches as check boxes and three choice lists, and writes them back
 * together on OK. Two static tables drive the check boxes: one gives their place, caption and key,
 * the other the order in which their keys are saved. buildControls() must run before the stored
 * values are shown, since it fills switches_, which loading walks and saving searches by key.
 * Cancel closes the window without touching the settings.
 */
#include "printing/PrintSettingsWindow.h"

#include "records/ClinicSettings.h"
#include "printing/PrintOpeners.h"
#include "records/ClinicRecords.h"
#include "ui/EnterAsClick.h"
#include "ui/FormControls.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/NarrowArrangements.h"
#include "ui/SoundCues.h"
#include "ui/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace qarn {
namespace {

// One check box as designed. The key is a reference, not a copy, so the settings key it names must
// outlive the static table.
struct SwitchDesign {
    const char16_t* objectName;
    const char16_t* caption;
    const QString& key;
};

// The check boxes in the window's order.
const std::vector<SwitchDesign>& switchDesigns() {
    using namespace settingkeys;
    // The position in this table decides the place in the grid, and the last entry is laid out
    // differently, on a full row. A new switch therefore goes before it, and its key also goes
    // into switchWriteOrder(), or it would be shown but not saved.
    static const std::vector<SwitchDesign> designs = {
        {u"选择框_诊疗号", u"打印诊疗号", treatmentNumber},
        {u"选择框_主诉", u"打印主诉", chiefComplaint},
        {u"选择框_现病史", u"打印现病史", presentIllness},
        {u"选择框_体格检查", u"打印体格检查", physicalExam},
        {u"选择框_既往史", u"打印既往史", pastHistory},
        {u"选择框_诊断", u"打印诊断", diagnosis},
        {u"选择框_治疗原则", u"打印治疗原则", treatmentPrinciple},
        {u"选择框_处方", u"打印处方/处治", prescription},
        {u"选择框_医生批注", u"打印医生批注", doctorNote},
        {u"选择框_备注", u"打印备注", remarks},
        {u"选择框_诊疗医师", u"打印诊疗医师", treatingDoctor},
        {u"选择框_就诊日期", u"打印就诊日期", visitDate},
        {u"选择框_打印日期", u"打印病例打印日期", reportPrintDate},
        {u"选择框_医师签字", u"打印医师签字", doctorSignature},
        {u"选择框_新建病例显示打印病例处置单", u"是否新建/添加病例时显示打印病历单/处置单", showPrintButtons},
    };
    return designs;
}

// The order in which saving writes the check boxes' keys; the three lists follow, then the last box.
const std::vector<QString>& switchWriteOrder() {
    using namespace settingkeys;
    // Copied on the first call, so the keys need not be initialised before this source file's own
    // globals. save() expects a check box for each key here, so a key must also stand in
    // switchDesigns().
    static const std::vector<QString> order = {treatmentNumber, chiefComplaint,  presentIllness,     physicalExam,
                                               pastHistory,     diagnosis,       treatmentPrinciple, prescription,
                                               reportPrintDate, doctorSignature, doctorNote,         remarks,
                                               treatingDoctor,  visitDate};
    return order;
}

// Loading ticks a box on an exact match with "1"; any other stored text, such as "true", shows it
// unticked, and saving then writes "0".
const QString on = QStringLiteral("1");
const QString off = QStringLiteral("0");

// Adding items to an empty combo box selects the first, so a list stands at position 0 until the
// stored value is shown. The parent owns the box.
QComboBox* makeChoice(QWidget* parent, const QString& objectName, const QStringList& items, bool editable) {
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setEditable(editable);
    box->addItems(items);
    box->setMinimumSize(320, 48);
    return box;
}

}  // namespace

PrintSettingsWindow::PrintSettingsWindow(ClinicRecords& records, QWidget* parent) : QDialog(parent), records_(records) {
    setObjectName(QStringLiteral("PrintSettingsWindow"));
    // No caption; an empty title would show the program's name instead.
    setWindowTitle(QStringLiteral(" "));
    // With a blank title, this is the name assistive tools can announce for the window.
    setAccessibleName(QStringLiteral("打印内容设置"));
    QFont large = font();
    large.setPointSize(16);
    setFont(large);
    // Check marks large enough to see.
    setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 28px; height: 28px; }"));
    buildControls();
    showStoredValues();
    placeWindow(*this, QSize(1186, 678));
}

void PrintSettingsWindow::buildControls() {
    auto* heading = new QLabel(QStringLiteral("打印内容开关："), this);
    auto* switchGrid = new QGridLayout;
    switchGrid->setHorizontalSpacing(32);
    constexpr int switchColumns = 4;
    const std::vector<SwitchDesign>& designs = switchDesigns();
    for (std::size_t i = 0; i < designs.size(); ++i) {
        const QString caption = QString::fromUtf16(designs[i].caption);
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(QString::fromUtf16(designs[i].objectName));
        box->setAccessibleName(caption);
        box->setMinimumHeight(44);
        switches_.push_back({box, designs[i].key});
        const int index = static_cast<int>(i);
        // The last box's caption is long; it gets a row of its own.
        if (i + 1 == designs.size()) {
            // With fifteen boxes the last has index 14: 14 / 4 + 1 = 4, below row 3, where indexes
            // 12 and 13 stand. Without the + 1 it would overlap them.
            switchGrid->addWidget(box, index / switchColumns + 1, 0, 1, switchColumns);
        } else {
            // Index 6, for example, gives row 1, column 2.
            switchGrid->addWidget(box, index / switchColumns, index % switchColumns);
        }
    }

    // Editable, so a heading that is not offered can be typed; the text itself is stored, not a
    // position.
    prescriptionHeading_ = makeChoice(this, QStringLiteral("组合框_处方处治显示选择"),
                                      {QStringLiteral("【处方】"), QStringLiteral("【处治】"),
                                       QStringLiteral("【处理手法】"), QStringLiteral("【手法】")},
                                      true);
    // The item order is part of the stored format: position 0 is saved as "0" and position 1 as
    // "1", so swapping the items would reverse existing settings. The same holds for the print
    // date list.
    remarksHeading_ = makeChoice(this, QStringLiteral("组合框_备注标题类型"),
                                 {QStringLiteral("显示备注标题"), QStringLiteral("不显示备注标题")}, false);
    printDateEditing_ = makeChoice(this, QStringLiteral("组合框_打印日期"),
                                   {QStringLiteral("不编辑打印日期"), QStringLiteral("编辑打印日期")}, false);

    auto* choices = new QGridLayout;
    choices->setHorizontalSpacing(24);
    const auto addChoice = [this, choices](int row, const QString& label, QComboBox* box, const QString& hint) {
        auto* caption = new QLabel(label, this);
        caption->setBuddy(box);
        box->setAccessibleName(label);
        auto* note = new QLabel(hint, this);
        note->setWordWrap(true);
        choices->addWidget(caption, row, 0);
        choices->addWidget(box, row, 1);
        choices->addWidget(note, row, 2);
    };
    addChoice(0, QStringLiteral("处方打印时的标题"), prescriptionHeading_,
              QStringLiteral("处方处置在打印的标题显示内容"));
    addChoice(1, QStringLiteral("是否显示备注标题"), remarksHeading_,
              QStringLiteral("备注标题是否显示，设置为不显示可直接添加病例时粘贴其他病例模板。"));
    addChoice(2, QStringLiteral("打印前是否编辑打印日期"), printDateEditing_, QStringLiteral("打印前是否编辑打印日期"));
    choices->setColumnStretch(2, 1);

    constexpr QSize buttonSize(220, 72);
    QPushButton* ok = makeEnterButton(this, QStringLiteral("按钮_确定"), QStringLiteral("确定"), buttonSize);
    QPushButton* cancel = makeEnterButton(this, QStringLiteral("按钮_取消"), QStringLiteral("取消"), buttonSize);
    // OK goes through save(), which accepts the dialog itself after writing; Cancel rejects at
    // once.
    connect(ok, &QPushButton::clicked, this, &PrintSettingsWindow::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addSpacing(48);
    buttons->addWidget(cancel);
    buttons->addStretch(1);

    // A narrow screen takes the switches in fewer columns.
    offerFewerColumns(*this, *switchGrid, switchColumns - 1);
    offerFewerColumns(*this, *switchGrid, switchColumns - 2);

    // The inner layouts were created without a parent; adding them here hands them to the window's
    // layout, which then owns them.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addLayout(switchGrid);
    layout->addSpacing(8);
    layout->addLayout(choices);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

void PrintSettingsWindow::showStoredValues() {
    using namespace settingkeys;
    const Settings settings = records_.settings();
    for (const Switch& entry : switches_) entry.box->setChecked(settings.read(printSection, entry.key) == on);
    // A position outside the list leaves nothing selected, which saves as "1".
    remarksHeading_->setCurrentIndex(settings.read(printSection, remarksHeadingType).toInt());
    // toInt() turns text that is not a number into 0, so an empty value selects the first item.
    printDateEditing_->setCurrentIndex(settings.read(printSection, customPrintDate).toInt());
    // Set as text rather than by position, so a heading typed earlier appears unchanged even when
    // the list does not offer it.
    prescriptionHeading_->setEditText(settings.read(printSection, prescriptionHeading));
}

void PrintSettingsWindow::save() {
    using namespace settingkeys;
    // Looks the box up by key, because the write order differs from the window's order in
    // switches_.
    const auto checked = [this](const QString& key) {
        const auto entry =
            std::find_if(switches_.begin(), switches_.end(), [&key](const Switch& s) { return s.key == key; });
        return entry->box->isChecked() ? on : off;
    };
    std::vector<SettingsEntry> entries;
    for (const QString& key : switchWriteOrder()) entries.push_back({printSection, key, checked(key)});
    // Position 0 gives "0", while position 1 and no selection (-1) both give "1".
    entries.push_back({printSection, remarksHeadingType, remarksHeading_->currentIndex() == 0 ? off : on});
    entries.push_back({printSection, customPrintDate, printDateEditing_->currentIndex() == 0 ? off : on});
    entries.push_back({printSection, prescriptionHeading, prescriptionHeading_->currentText()});
    entries.push_back({printSection, showPrintButtons, checked(showPrintButtons)});
    // One replacement of the file, so a killed program never leaves a mix of old and new switches.
    // Whether it succeeds is not examined; the window reports success either way.
    Settings settings = records_.settings();
    settings.writeAll(entries);
    playCue(QStringLiteral("设置成功.WAV"));
    showInformation(QStringLiteral("设置成功！"), QStringLiteral("恭喜"));
    accept();
}

// A new window is built for each call, so it shows the values stored at that moment.
int openPrintSettingsWindow(ClinicRecords& records) {
    PrintSettingsWindow window(records);
    return openModal(window);
}

}  // namespace qarn
