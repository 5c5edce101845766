/*
 * Shows the stored doctors in a table beside a form for adding one, with buttons to add, copy,
 * delete and close. Adding and deleting go to the record store and leave the table alone;
 * reloadList fills it in the constructor and again on each doctorsChanged event. It also refills
 * keys_, which runs parallel to the table rows and leads from a selected row to the record to
 * delete. Closing by Escape or the title bar passes through reject(), which holds the user back
 * while no doctor is stored.
 */
#include "doctors/DoctorWindow.h"

#include "doctors/DoctorOpeners.h"
#include "records/ClinicRecords.h"
#include "records/DoctorStore.h"
#include "platform/ProgramEnd.h"
#include "ui/ColumnFit.h"
#include "ui/EnterAsClick.h"
#include "ui/FormControls.h"
#include "ui/GbkInputLimit.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/UnreachableServer.h"
#include "ui/WindowPlacement.h"
#include "ui/WholeTextWidth.h"

#include <QClipboard>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace qarn {
namespace {

const QString noDoctorQuestion =
    QStringLiteral("系统检查到您上未添加医师，您必须添加1位医师以上才可正常使用本系统。是否继续添加？");

// The limit counts GBK bytes, not characters: with 20, a name can have ten Chinese characters or
// twenty ASCII letters. The object name is decoded as UTF-8 because the callers pass Chinese
// literals.
QLineEdit* makeLineEdit(const char* name, int maxBytes, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setMinimumHeight(40);
    limitToGbkBytes(*box, maxBytes);
    return box;
}

constexpr QSize buttonSize(200, 56);

}  // namespace

// buildControls() has to run first, since the number box and the table filled after it are created
// there.
DoctorWindow::DoctorWindow(ClinicRecords& records, QWidget* parent) : QDialog(parent), records_(records) {
    setObjectName(QStringLiteral("DoctorWindow"));
    setWindowTitle(QStringLiteral("医师管理"));
    buildControls();
    // Only a suggestion taken from the count: three stored doctors give 04, and a count that fails
    // is treated as 0 and gives 01. The user may overwrite it, so addDoctor() checks the number
    // itself.
    employeeIdBox_->setText(defaultEmployeeNumber(records_.store().doctorCount().valueOr(0)));
    reloadList();
    connect(&records_.events, &RecordEvents::doctorsChanged, this, &DoctorWindow::reloadList);
    placeWindow(*this, QSize(1464, 657));
}

void DoctorWindow::buildControls() {
    nameBox_ = makeLineEdit("编辑框_姓名", 20, this);
    genderBox_ = new QComboBox(this);
    genderBox_->setObjectName(QStringLiteral("组合框_性别"));
    genderBox_->addItems({QStringLiteral("男"), QStringLiteral("女")});
    genderBox_->setMinimumHeight(40);
    phoneBox_ = makeLineEdit("编辑框_手机号", 15, this);
    employeeIdBox_ = makeLineEdit("编辑框_工号", 20, this);
    idCardBox_ = makeLineEdit("编辑框_身份证号", 20, this);
    keepWideEnoughFor(*idCardBox_, widestIdCardNumber());
    specialtyBox_ = new QPlainTextEdit(this);
    specialtyBox_->setObjectName(QStringLiteral("编辑框_特长"));
    // The program's edit font for multi-line boxes.
    specialtyBox_->setFont(QFont(QStringLiteral("宋体"), 21));

    auto* addButton = makeButton(this, QStringLiteral("按钮_添加医师"), QStringLiteral("添加医师"), buttonSize);
    auto* copyButton =
        makeButton(this, QStringLiteral("按钮_复制医师信息"), QStringLiteral("复制医师信息"), buttonSize);
    auto* deleteButton =
        makeButton(this, QStringLiteral("按钮_删除选中医师"), QStringLiteral("删除选中医师"), buttonSize);
    auto* closeButton = makeButton(this, QStringLiteral("按钮_关闭"), QStringLiteral("关闭"), buttonSize);
    makeEnterClick(*addButton);
    makeEnterClick(*copyButton);
    makeEnterClick(*closeButton);
    connect(addButton, &QPushButton::clicked, this, &DoctorWindow::addDoctor);
    connect(copyButton, &QPushButton::clicked, this, &DoctorWindow::copyDoctor);
    connect(deleteButton, &QPushButton::clicked, this, &DoctorWindow::deleteDoctor);
    // Calls done() directly and so does not pass through reject(): the question about missing
    // doctors is not asked on this way out.
    connect(closeButton, &QPushButton::clicked, this, [this] { QDialog::done(QDialog::Rejected); });

    // The six columns have the order of DoctorRow::columns. reloadList() and copyDoctor() go by
    // position alone, so a column moved here must move there too.
    list_ = new QTableWidget(0, 6, this);
    list_->setObjectName(QStringLiteral("列表框_医师信息"));
    list_->setAccessibleName(QStringLiteral("医师信息"));
    list_->setHorizontalHeaderLabels({QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("手机号"),
                                      QStringLiteral("工号"), QStringLiteral("身份证号"), QStringLiteral("特长")});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One whole row at a time is what lets selectedRow() look at the first selected row only.
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    keepColumnsInView(*list_, {160, 80, 200, 140, 260});

    // The layouts and labels are made without a parent; they pass to the window once the outer
    // layout, installed on it, takes them in.
    auto* fields = new QGridLayout;
    const auto addField = [fields](int row, const QString& caption, QWidget* input) {
        auto* label = new QLabel(caption);
        label->setBuddy(input);
        fields->addWidget(label, row, 0);
        fields->addWidget(input, row, 1);
    };
    addField(0, QStringLiteral("姓名："), nameBox_);
    addField(1, QStringLiteral("性别："), genderBox_);
    addField(2, QStringLiteral("手机号："), phoneBox_);
    addField(3, QStringLiteral("工号："), employeeIdBox_);
    addField(4, QStringLiteral("身份证号："), idCardBox_);
    addField(5, QStringLiteral("特长："), specialtyBox_);
    // The specialty box, the only multi-line input, takes the spare height.
    fields->setRowStretch(5, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {addButton, copyButton, deleteButton, closeButton}) buttons->addWidget(button);

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addWidget(list_, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
}

// A read that fails for another reason than an unreachable server counts as no rows and empties
// the table.
void DoctorWindow::reloadList() {
    const StoreResult<std::vector<DoctorRow>> read = records_.store().doctorRows();
    // The server cannot be reached: the list shown stays, and the user is told.
    if (!read && toldServerUnreachable(read.failureKind())) return;
    const std::vector<DoctorRow> rows = read.valueOr({});
    list_->clearContents();
    list_->setRowCount(static_cast<int>(rows.size()));
    keys_.clear();
    for (int row = 0; row < list_->rowCount(); ++row) {
        const DoctorRow& doctor = rows[static_cast<size_t>(row)];
        // Pushed in the same pass that fills the row, so keys_[row] belongs to the doctor shown in
        // that row.
        keys_.push_back(doctor.key);
        for (int column = 0; column < 6; ++column) {
            // The table takes ownership of the item. value() gives an empty text when a doctor has
            // fewer than six columns.
            list_->setItem(row, column, new QTableWidgetItem(doctor.columns.value(column)));
        }
    }
}

// Returns -1 when nothing is selected; callers test for that before using the row as an index.
int DoctorWindow::selectedRow() const {
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Checks the required boxes, then the number, and only then writes. Each early return leaves what
// was typed in place, so the user can correct it and try again.
void DoctorWindow::addDoctor() {
    if (nameBox_->text().isEmpty() || phoneBox_->text().isEmpty() || employeeIdBox_->text().isEmpty()) {
        showError(QStringLiteral("医师姓名、手机号、工号不可为空。"));
        nameBox_->setFocus(Qt::OtherFocusReason);
        return;
    }
    RecordStore& store = records_.store();
    // Unchecked, the number could be given twice once the server answers again.
    const std::optional<bool> taken = valueToShow(store.employeeNumberExists(employeeIdBox_->text()), false);
    if (!taken) return;
    if (*taken) {
        showError(QStringLiteral("您输入的工号已经存在，请重新输入。"));
        employeeIdBox_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The values follow the member order of DoctorFields. Five of the six are strings, so two
    // swapped ones would still compile. The gender is the index in the combo box: 0 for 男, 1 for
    // 女.
    const DoctorFields doctor{nameBox_->text(),       genderBox_->currentIndex(), phoneBox_->text(),
                              employeeIdBox_->text(), idCardBox_->text(),         specialtyBox_->toPlainText()};
    if (const StoreResult<RecordKey> added = store.addDoctor(doctor); !added) {
        qWarning().noquote() << added.error();
        showError(QStringLiteral("添加医师数据失败。"));
        return;
    }
    showInformation(QStringLiteral("医师添加成功！"), QStringLiteral("恭喜"));
    nameBox_->clear();
    phoneBox_->clear();
    // Counted again after the write, so the new doctor is included: after the first one the box
    // offers 02.
    employeeIdBox_->setText(defaultEmployeeNumber(store.doctorCount().valueOr(0)));
    idCardBox_->clear();
    specialtyBox_->clear();
    nameBox_->setFocus(Qt::OtherFocusReason);
    genderBox_->setCurrentIndex(0);
}

void DoctorWindow::copyDoctor() {
    const int row = selectedRow();
    if (row < 0) {
        showError(QStringLiteral("请在列表中选择您要复制的医师。"));
        list_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Takes the texts as shown in the table, without asking the store. A missing cell adds an
    // empty text, which keeps the later columns in their places.
    QStringList columns;
    for (int column = 0; column < 6; ++column) {
        const QTableWidgetItem* item = list_->item(row, column);
        columns.append(item ? item->text() : QString());
    }
    QGuiApplication::clipboard()->setText(doctorCopyText(columns));
}

void DoctorWindow::deleteDoctor() {
    const int row = selectedRow();
    if (row < 0) {
        showError(QStringLiteral("请选择您要删除的医师。"));
        list_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A row without a key becomes an ordinary failed status instead of an index past the end of
    // keys_, and is logged and reported like a refusal by the store.
    const StoreStatus deleted = row < static_cast<int>(keys_.size())
                                    ? records_.store().deleteDoctor(keys_[static_cast<size_t>(row)])
                                    : StoreStatus::failed(QStringLiteral("no listed doctor in row %1").arg(row));
    if (!deleted) {
        qWarning().noquote() << deleted.error();
        showError(QStringLiteral("删除失败！"));
        return;
    }
    showInformation(QStringLiteral("删除成功！"), QStringLiteral("恭喜"));
}

// A count of 0, or one that failed for another reason than an unreachable server, leads to the
// question below.
void DoctorWindow::reject() {
    // Doctors there may be, on a server that cannot be reached now: the window just closes.
    const StoreResult<int> doctors = records_.store().doctorCount();
    if (doctors.valueOr(0) > 0 || (!doctors && doctors.failureKind() == StoreFailure::Unreachable)) {
        QDialog::reject();
        return;
    }
    const MessageAnswer answer =
        showMessage({noDoctorQuestion, QStringLiteral("提示"), MessageIcon::Question, MessageButtons::YesNo, true});
    // Returning without calling QDialog::reject() is what keeps the window open; any other answer
    // goes on to end the program.
    if (answer == MessageAnswer::Yes) {
        nameBox_->setFocus(Qt::OtherFocusReason);
        return;
    }
    endProgram(0);
    // Only a test's program end comes back here; the window then closes like any other.
    QDialog::reject();
}

// The result does not tell whether a doctor was added: the close button and reject() both end the
// dialog with Rejected.
int openDoctorWindow(ClinicRecords& records) {
    DoctorWindow window(records);
    return openModal(window);
}

}  // namespace qarn
