#include "patients/PatientEditing.h"

#include "cases/AddCaseWindow.h"
#include "datastore/TableCursor.h"
#include "patients/EditPatientWindow.h"
#include "patients/NewCaseWindow.h"
#include "patients/PatientDeletion.h"
#include "patients/PatientList.h"
#include "platform/ProgramEnd.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/ProgramValues.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QPointer>

namespace qarn {
namespace {

constexpr int recordNumberColumn = 3;  // "病历号"

// The "病历号" cell of the selected row; false when no row is selected.
bool selectedRecordNumber(QAbstractItemView* list, QString& number) {
    if (!list || !list->selectionModel() || !list->selectionModel()->hasSelection()) return false;
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return false;
    number = list->model()->index(selected.first().row(), recordNumberColumn).data().toString();
    return true;
}

void showPrompt(const QString& text) {
    MessageRequest request;
    request.text = text;
    request.title = QStringLiteral("提示");
    showMessage(request);
}

void focusList(QAbstractItemView* list) {
    if (list) list->setFocus();
}

void editSelectedPatient(QAbstractItemView* list) {
    QString number;
    if (!selectedRecordNumber(list, number)) {
        showPrompt(QStringLiteral("请选择您要修改的患者。"));
    } else {
        program().currentMedicalRecordId = number;
        EditPatientWindow window;
        if (!window.isReady()) return;
        openModal(window);
        loadPatientPage(true);
    }
    focusList(list);
}

void addCaseToSelectedPatient(QAbstractItemView* list) {
    QString number;
    if (!selectedRecordNumber(list, number)) {
        showPrompt(QStringLiteral("请在列表中选择患者。"));
        focusList(list);
        return;
    }
    openAddCaseWindowFor(number);
}

void deleteSelectedPatient(QAbstractItemView* list) {
    QString number;
    if (!selectedRecordNumber(list, number)) {
        showPrompt(QStringLiteral("请在列表中选择您要删除的患者。"));
    } else {
        deletePatientAfterConfirmation(number);
    }
    focusList(list);
}

}  // namespace

void openNewCaseWindow() {
    if (!selectTable(PatientInfoTable)) {
        showError(QStringLiteral("数据表1打开失败。"), QStringLiteral("信息："));
        endProgram(0);
        return;
    }
    NewCaseWindow window;
    openModal(window);
}

void attachPatientEditing(QMainWindow& mainWindow) {
    QPointer<QAbstractItemView> list = mainWindow.findChild<QAbstractItemView*>(QStringLiteral("列表框_患者信息"));
    const auto connectButton = [&mainWindow](const QString& name, auto action) {
        if (auto* button = mainWindow.findChild<QAbstractButton*>(name)) {
            QObject::connect(button, &QAbstractButton::clicked, &mainWindow, action);
        }
    };
    connectButton(QStringLiteral("按钮_新建病例"), [] { openNewCaseWindow(); });
    connectButton(QStringLiteral("按钮_增加病例记录"), [list] { addCaseToSelectedPatient(list); });
    connectButton(QStringLiteral("按钮_修改患者基本信息"), [list] { editSelectedPatient(list); });
    connectButton(QStringLiteral("按钮_删除患者"), [list] { deleteSelectedPatient(list); });
}

}  // namespace qarn
