/*
 * Connects the buttons of a patient list to the windows and steps behind them. Adding a case,
 * editing and deleting first read the record number from the selected row and show a prompt when
 * there is none; a new case needs no selection, only a readable store. Records and list are shared
 * by the click handlers, which look up the selection afresh at each click.
 */
#include "patients/PatientEditing.h"

#include "cases/CaseOpeners.h"
#include "patients/EditPatientWindow.h"
#include "patients/NewCaseWindow.h"
#include "patients/PatientDeletion.h"
#include "platform/ProgramEnd.h"
#include "records/ClinicRecords.h"
#include "ui/Messages.h"
#include "ui/ModalWindows.h"
#include "ui/UnreachableServer.h"

#include <QDebug>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QPushButton>

namespace qarn {
namespace {

constexpr int recordNumberColumn = 3;  // "病历号"

// The "病历号" cell of the selected row; false when no row is selected.
bool selectedRecordNumber(QAbstractItemView* list, QString& number) {
    // A null list, which is what a QPointer gives once the view is gone, counts as no selection;
    // so does a view without a selection model.
    if (!list || !list->selectionModel() || !list->selectionModel()->hasSelection()) return false;
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return false;
    // Only the row of the first selected cell counts: a selected cell at row 4, column 0 leads to
    // the number at row 4, column 3.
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

void editSelectedPatient(ClinicRecords& records, QAbstractItemView* list) {
    QString number;
    if (!selectedRecordNumber(list, number)) {
        showPrompt(QStringLiteral("请选择您要修改的患者。"));
    } else {
        records.currentMedicalRecordId = number;
        EditPatientWindow window(records, number);
        // The constructor has already shown the error and called endProgram, so neither refresh
        // nor focus follows.
        if (!window.isReady()) return;
        openModal(window);
        // The list is shown afresh whether or not the window saved.
        Q_EMIT records.events.patientsChanged();
    }
    focusList(list);
}

void addCaseToSelectedPatient(ClinicRecords& records, QAbstractItemView* list) {
    QString number;
    if (!selectedRecordNumber(list, number)) {
        showPrompt(QStringLiteral("请在列表中选择患者。"));
        focusList(list);
        return;
    }
    openAddCaseWindowFor(records, number);
}

void deleteSelectedPatient(ClinicRecords& records, QAbstractItemView* list) {
    QString number;
    if (!selectedRecordNumber(list, number)) {
        showPrompt(QStringLiteral("请在列表中选择您要删除的患者。"));
    } else {
        deletePatientAfterConfirmation(records, number);
    }
    focusList(list);
}

}  // namespace

void openNewCaseWindow(ClinicRecords& records) {
    // The count itself is not used; the query only shows whether the patients can be read before
    // the form opens.
    if (const StoreResult<std::int64_t> readable = records.store().patientCount(); !readable) {
        qWarning().noquote() << readable.error();
        // An unreachable server only cancels the opening; another failure ends the program.
        if (toldServerUnreachable(readable.failureKind())) return;
        showError(QStringLiteral("数据表1打开失败。"), QStringLiteral("信息："));
        endProgram(0);
        return;
    }
    NewCaseWindow window(records);
    openModal(window);
}

void attachPatientEditing(ClinicRecords& records, const PatientEditingControls& controls) {
    // The handlers hold a QPointer because the list may be destroyed before the buttons; records
    // is held as a plain pointer and must outlive them.
    QPointer<QAbstractItemView> list = controls.list;
    ClinicRecords* shared = &records;
    QObject::connect(controls.newCase, &QPushButton::clicked, controls.newCase,
                     [shared] { openNewCaseWindow(*shared); });
    QObject::connect(controls.addCase, &QPushButton::clicked, controls.addCase,
                     [shared, list] { addCaseToSelectedPatient(*shared, list); });
    QObject::connect(controls.editPatient, &QPushButton::clicked, controls.editPatient,
                     [shared, list] { editSelectedPatient(*shared, list); });
    QObject::connect(controls.deletePatient, &QPushButton::clicked, controls.deletePatient,
                     [shared, list] { deleteSelectedPatient(*shared, list); });
}

}  // namespace qarn
