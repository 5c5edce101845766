/*
 * Builds the patient and case forms from Qt widgets and copies values between those widgets and
 * plain records. The build functions return structs of pointers to widgets that Qt parents own,
 * and the remaining functions work on these structs. Some lists come out unfilled:
 * prepareVisitTime supplies hours and minutes, fillDoctorList the doctors, and the window the ages
 * above 0, all before a value in them can be selected. Gender and marital status travel as list
 * indexes, nation and age as the text shown.
 */
#include "ui/CaseFormControls.h"

#include "records/ClinicSettings.h"
#include "records/ClinicRecords.h"
#include "records/DoctorStore.h"
#include "records/IdentityCard.h"
#include "text/DateTexts.h"
#include "text/PersonTexts.h"
#include "ui/DateEditCheck.h"
#include "ui/EditFormat.h"
#include "ui/EnterAsClick.h"
#include "ui/FormControls.h"
#include "ui/GbkInputLimit.h"
#include "ui/NarrowArrangements.h"
#include "ui/WholeTextWidth.h"

#include <QDebug>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextEdit>

namespace qarn {
namespace {

QStringList fromLiterals(std::initializer_list<const char16_t*> literals) {
    QStringList list;
    for (const char16_t* literal : literals) list.append(QString::fromUtf16(literal));
    return list;
}

constexpr int lineBoxHeight = 40;

// A logical column takes two grid columns, label then box: column 1 uses grid columns 2 and 3. The
// span counts grid columns, so 3 lets a box in column 0 cover grid columns 1 to 3. The grid must
// already be installed on a widget, which becomes the label's parent. The colon belongs to the
// visible label and is kept out of the accessible name.
QLabel* addLabelled(QGridLayout& grid, int row, int column, const QString& caption, QWidget* box, int columnSpan = 1) {
    auto* label = new QLabel(caption + QStringLiteral("："), grid.parentWidget());
    label->setBuddy(box);
    box->setAccessibleName(caption);
    grid.addWidget(label, row, column * 2, Qt::AlignRight | Qt::AlignVCenter);
    grid.addWidget(box, row, column * 2 + 1, 1, columnSpan);
    return label;
}

QLineEdit* makeLine(QWidget* parent, const QString& objectName) {
    auto* line = new QLineEdit(parent);
    line->setObjectName(objectName);
    line->setMinimumHeight(lineBoxHeight);
    return line;
}

// Entries of a fixed list are chosen by index. An editable list also takes text that is not among
// its entries, and setEditText in showPatient and applyPrintButtonSetting needs that.
QComboBox* makeList(QWidget* parent, const QString& objectName, const QStringList& entries, bool editable) {
    auto* list = new QComboBox(parent);
    list->setObjectName(objectName);
    list->setEditable(editable);
    list->addItems(entries);
    list->setMinimumHeight(lineBoxHeight);
    makeEnterMoveOn(*list);
    return list;
}

}  // namespace

const QStringList& nationNames() {
    // Built on the first call and shared afterwards, so the returned reference stays valid until
    // the program ends.
    static const QStringList names = fromLiterals(
        {u"汉族",       u"蒙古族",     u"回族",   u"壮族",     u"满族",   u"苗族",     u"维吾尔族", u"土家族",
         u"彝族",       u"藏族",       u"布依族", u"侗族",     u"瑶族",   u"朝鲜族",   u"白族",     u"哈尼族",
         u"哈萨克族",   u"黎族",       u"傣族",   u"畲族",     u"傈僳族", u"仡佬族",   u"东乡族",   u"高山族",
         u"拉祜族",     u"水族",       u"佤族",   u"纳西族",   u"羌族",   u"土族",     u"仫佬族",   u"锡伯族",
         u"柯尔克孜族", u"达斡尔族",   u"景颇族", u"毛南族",   u"撒拉族", u"布朗族",   u"塔吉克族", u"阿昌族",
         u"普米族",     u"鄂温克族",   u"怒族",   u"京族",     u"基诺族", u"德昂族",   u"保安族",   u"俄罗斯族",
         u"裕固族",     u"乌孜别克族", u"门巴族", u"鄂伦春族", u"独龙族", u"塔塔尔族", u"赫哲族",   u"珞巴族",
         u"朝鲜族"});
    return names;
}

const QStringList& departmentNames() {
    static const QStringList names =
        fromLiterals({u"推拿科", u"按摩科", u"内科", u"伤科", u"妇科", u"儿科", u"中医科", u"医疗按摩科"});
    return names;
}

PatientControls buildPatientControls(QWidget* parent, int columns) {
    PatientControls c;
    c.panel = new QWidget(parent);
    auto* grid = new QGridLayout(c.panel);
    c.name = makeLine(c.panel, QStringLiteral("编辑框_姓名"));
    // GBK stores a Han character in two bytes and an ASCII letter in one, so 20 bytes are ten Han
    // characters.
    limitToGbkBytes(*c.name, 20);
    c.gender = makeList(c.panel, QStringLiteral("组合框_性别"), fromLiterals({u"男", u"女"}), false);
    c.age = makeList(c.panel, QStringLiteral("组合框_年龄"), {QStringLiteral("0")}, false);
    c.nation = makeList(c.panel, QStringLiteral("组合框_民族"), nationNames(), true);
    c.maritalStatus = makeList(c.panel, QStringLiteral("组合框_婚姻状况"), maritalStatusNames(), false);
    c.maritalStatus->setCurrentIndex(1);
    c.phone = makeLine(c.panel, QStringLiteral("编辑框_手机号"));
    c.phone->setMaxLength(15);
    // The star accepts an empty number too, and it sets no upper length, which is why the limit of
    // 15 is given separately.
    c.phone->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), c.phone));
    c.idCardNo = makeLine(c.panel, QStringLiteral("编辑框_身份证号"));
    c.address = makeLine(c.panel, QStringLiteral("编辑框_家庭住址"));
    c.occupation = makeLine(c.panel, QStringLiteral("编辑框_职业"));
    const std::array<std::pair<const char16_t*, QWidget*>, 9> boxes = {{{u"姓名", c.name},
                                                                        {u"性别", c.gender},
                                                                        {u"年龄", c.age},
                                                                        {u"民族", c.nation},
                                                                        {u"婚姻状况", c.maritalStatus},
                                                                        {u"手机号", c.phone},
                                                                        {u"身份证号", c.idCardNo},
                                                                        {u"家庭住址", c.address},
                                                                        {u"职业", c.occupation}}};
    // The order of the table is the order on screen, row by row. With two columns, box 5 (手机号)
    // lands in row 2, column 1. `columns` must be at least 1, as it is the divisor.
    for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
        boxes[i].second->setMinimumWidth(260);
        addLabelled(*grid, i / columns, i % columns, QString::fromUtf16(boxes[i].first), boxes[i].second);
    }
    // Comes after the loop, because setMinimumWidth there replaces a minimum width set earlier.
    keepWideEnoughFor(*c.idCardNo, widestIdCardNumber());
    return c;
}

// Reads the boxes as they stand, without trimming or checking. A list with nothing selected gives
// index -1 for gender or marital status, and an age of 0, since toInt turns empty text into 0.
Patient patientOf(const PatientControls& c) {
    Patient fields;
    fields.name = c.name->text();
    fields.gender = c.gender->currentIndex();
    fields.age = c.age->currentText().toInt();
    fields.nation = c.nation->currentText();
    fields.maritalStatus = c.maritalStatus->currentIndex();
    fields.phone = c.phone->text();
    fields.idCardNo = c.idCardNo->text();
    fields.address = c.address->text();
    fields.occupation = c.occupation->text();
    return fields;
}

void showPatient(const PatientControls& c, const Patient& fields) {
    c.name->setText(fields.name);
    // The list has two entries, so any non-zero value shows as the second: 0 gives 男, 1 or 2 gives
    // 女, and patientOf then reads back 1.
    c.gender->setCurrentIndex(fields.gender != 0 ? 1 : 0);
    // Found by its text, so the ages have to be in the list before this call. An age that is
    // missing gives -1, which leaves the box without a selection.
    c.age->setCurrentIndex(c.age->findText(QString::number(fields.age)));
    // Set as text rather than by index, so a stored nation that is not in nationNames() is still
    // shown and read back unchanged.
    c.nation->setEditText(fields.nation);
    c.maritalStatus->setCurrentIndex(fields.maritalStatus);
    // The validator would refuse a stored number with other characters; show it as stored.
    c.phone->setText(fields.phone);
    c.idCardNo->setText(fields.idCardNo);
    c.address->setText(fields.address);
    c.occupation->setText(fields.occupation);
}

void setAgeFromIdCard(const PatientControls& c, int currentYear) {
    // The age serves directly as the list index, which holds while entry n is the text n: 0 first,
    // then 1, 2 and so on without gaps. Without an age from the number the box keeps its
    // selection.
    if (const auto age = ageFromIdCardText(c.idCardNo->text(), currentYear)) c.age->setCurrentIndex(*age);
}

CaseControls buildCaseControls(QWidget* parent) {
    CaseControls c;
    c.panel = new QWidget(parent);
    auto* grid = new QGridLayout(c.panel);
    // Fills two columns row by row: text 8 lands in row 4, column 0, next to 诊疗号, which is fixed
    // at row 4, column 1. A tenth text would fall into that same cell, so a longer caseTextFields
    // means moving the fixed rows below down.
    for (std::size_t i = 0; i < caseTextFields.size(); ++i) {
        const QString caption = QString::fromUtf16(caseTextFields[i].caption);
        auto* text = new QTextEdit(c.panel);
        text->setObjectName(QString::fromUtf16(caseTextFields[i].objectName));
        // Pasted text loses its formatting here, in line with caseTextsOf, which reads plain text
        // and would drop it anyway.
        text->setAcceptRichText(false);
        // Narrow enough that both columns beside the patient data fit a small laptop screen.
        text->setMinimumSize(300, 64);
        c.texts[i] = text;
        addLabelled(*grid, static_cast<int>(i) / 2, static_cast<int>(i) % 2, caption, text);
    }
    c.treatmentId = makeLine(c.panel, QStringLiteral("编辑框_诊疗号"));
    addLabelled(*grid, 4, 1, QStringLiteral("诊疗号"), c.treatmentId);
    c.doctor = makeList(c.panel, QStringLiteral("组合框_诊疗医师"), {}, false);
    addLabelled(*grid, 5, 0, QStringLiteral("诊疗医师"), c.doctor);
    c.department = makeList(c.panel, QStringLiteral("组合框_科室"), departmentNames(), true);
    c.departmentLabel = addLabelled(*grid, 5, 1, QStringLiteral("科室"), c.department);

    auto* time = new QWidget(c.panel);
    auto* row = new QHBoxLayout(time);
    row->setContentsMargins(0, 0, 0, 0);
    c.visitDate = makeLine(time, QStringLiteral("编辑框_就诊日期"));
    c.hour = makeList(time, QStringLiteral("组合框_小时"), {}, false);
    c.minute = makeList(time, QStringLiteral("组合框_分钟"), {}, false);
    // No label has these lists as its buddy, and 时 and 分 stand behind them as plain text, so their
    // names are set by hand.
    c.hour->setAccessibleName(QStringLiteral("小时"));
    c.minute->setAccessibleName(QStringLiteral("分钟"));
    row->addWidget(c.visitDate, 3);
    row->addWidget(c.hour, 1);
    row->addWidget(new QLabel(QStringLiteral("时"), time));
    row->addWidget(c.minute, 1);
    row->addWidget(new QLabel(QStringLiteral("分"), time));
    // The date in its large font with the hour and minute is wider than one text column; it takes
    // the row's free space to the right instead of widening the column. The label names the date
    // box, not the row around it, so that it is what the box is called.
    addLabelled(*grid, 6, 0, QStringLiteral("就诊日期"), time, 3)->setBuddy(c.visitDate);
    c.visitDate->setAccessibleName(QStringLiteral("就诊日期"));

    for (QTextEdit* text : c.texts) applySharedEditFormat(*text);
    applySharedEditFormat(*c.treatmentId);
    applySharedEditFormat(*c.visitDate);
    installDateEditCheck(*c.visitDate, DateBoxKind::Date);
    return c;
}

// Text i belongs to box i and to caseTextFields[i], so the index is the whole link between a
// stored text and its box. Line breaks come back as newline characters.
CaseTexts caseTextsOf(const CaseControls& c) {
    CaseTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = c.texts[i]->toPlainText();
    return texts;
}

// Replaces the whole content of each box; setPlainText also resets the undo history, so the user
// cannot undo back to the earlier text.
void showCaseTexts(const CaseControls& c, const CaseTexts& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) c.texts[i]->setPlainText(texts[i]);
}

// Clears both lists before filling them, so it can be called again without doubling the entries.
// Both start at 0, which makes the index equal to the number: at 09:05 the indexes are 9 and 5.
void prepareVisitTime(const CaseControls& c, const QDateTime& now) {
    c.visitDate->setText(chineseDateText(now.date()));
    c.hour->clear();
    c.hour->addItems(numberTexts(0, 23));
    c.hour->setCurrentIndex(now.time().hour());
    c.minute->clear();
    c.minute->addItems(numberTexts(0, 59));
    c.minute->setCurrentIndex(now.time().minute());
}

// Appends to the list without clearing it, so a second call on the same list would repeat the
// names. When reading fails, the list is left as it was and the error goes to the log.
bool fillDoctorList(QComboBox& doctors, ClinicRecords& records) {
    const StoreResult<QStringList> names = records.store().doctorNames();
    if (!names) {
        qWarning().noquote() << names.error();
        return false;
    }
    doctors.addItems(*names);
    // A store without doctors still counts as success: the list then has no selection, and the
    // caller gets true.
    doctors.setCurrentIndex(doctors.count() > 0 ? 0 : -1);
    return true;
}

void applyPrintButtonSetting(const CaseControls& c, QPushButton& printReport, QPushButton& printDisposal,
                             const Settings& settings) {
    // Shown for exactly "1"; a missing or different value hides the buttons and the department.
    const bool shown = settings.read(settingkeys::printSection, settingkeys::showPrintButtons) == QStringLiteral("1");
    printReport.setVisible(shown);
    printDisposal.setVisible(shown);
    c.department->setVisible(shown);
    c.departmentLabel->setVisible(shown);
    // Set as text, so a department outside departmentNames() works too. While hidden, the box
    // keeps the text it already had.
    if (shown) c.department->setEditText(settings.read(settingkeys::printSection, settingkeys::department));
}

CaseButtons buildCaseButtons(QWidget* parent) {
    CaseButtons b;
    b.add = makeEnterButton(parent, QStringLiteral("按钮_确定添加"), QStringLiteral("确定添加"), formButtonSize);
    b.printReport =
        makeEnterButton(parent, QStringLiteral("按钮_保存并打印病例"), QStringLiteral("打印病例"), formButtonSize);
    b.printDisposal =
        makeEnterButton(parent, QStringLiteral("按钮_保存并打印处置单"), QStringLiteral("打印处置单"), formButtonSize);
    b.importTemplate =
        makeEnterButton(parent, QStringLiteral("按钮_导入病例模板"), QStringLiteral("导入病例模板"), formButtonSize);
    b.cancel = makeEnterButton(parent, QStringLiteral("按钮_取消"), QStringLiteral("取消"), formButtonSize);
    // Created without a parent, so the caller has to add the row to a layout, which then owns it.
    // The buttons themselves already belong to `parent`.
    b.row = new QHBoxLayout;
    b.row->addWidget(b.importTemplate);
    // The stretch takes up the spare width and so pushes the four buttons after it to the right
    // edge.
    b.row->addStretch(1);
    for (QPushButton* button : {b.add, b.printReport, b.printDisposal, b.cancel}) b.row->addWidget(button);
    return b;
}

void offerNarrowerCaseForm(QWidget& window, const CaseControls& controls, const CaseButtons& buttons) {
    // CaseControls keeps no pointer to its grid, so it is fetched from the panel. If the panel had
    // another kind of layout, this step would be skipped and the button row still handled.
    if (auto* grid = qobject_cast<QGridLayout*>(controls.panel->layout())) offerSingleColumn(window, *grid);
    offerWrapping(window, *buttons.row);
}

}  // namespace qarn
