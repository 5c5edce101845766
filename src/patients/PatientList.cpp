/*
 * Loads patient pages into the one attached list: attachPatientList stores the controller, and
 * loadPatientPage then reads the page that starts at program().patientListNext and hands its rows
 * to that controller's model.
 */
#include "patients/PatientList.h"

#include "patients/PatientListController.h"
#include "patients/PatientListModel.h"
#include "patients/PatientQueries.h"
#include "platform/ProgramEnd.h"
#include "ui/Messages.h"
#include "ui/ProgramValues.h"

#include <QMainWindow>
#include <QPointer>

namespace qarn {
namespace {
// The list of the one MainWindow; without it pages are still counted, so callers behave the same.
QPointer<PatientListController>& attachedList() {
    // QPointer turns null when the controller is destroyed, so a later page load skips the model
    // instead of using a dangling pointer.
    static QPointer<PatientListController> controller;
    return controller;
}
}  // namespace

void reportPatientTableError() {
    showError(QStringLiteral("置当前表：个人信息表错误。"), QStringLiteral("错误"));
    endProgram(0);
}

void attachPatientList(QMainWindow& mainWindow) {
    attachedList() = new PatientListController(mainWindow);
}

void loadPatientPage(bool clearFirst) {
    PatientListController* controller = attachedList();
    if (clearFirst) {
        if (controller) controller->model().clear();
        program().patientListNext = 1;
    }
    std::optional<PatientListRows> rows = readNextPatientPage();
    if (!rows) {
        reportPatientTableError();
        return;
    }
    if (controller) controller->model().appendRows(std::move(*rows), patientRowReader());
}

}  // namespace qarn
