#pragma once

#include "app/ProgramValues.h"
#include "patients/PatientListController.h"
#include "patients/PatientListModel.h"
#include "support/Seams.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace qarn::test {

// One stored patient; the list shows name, gender, phone, record number and first diagnosis.
struct StoredPatient {
    QString name;
    QString phone;
    QString medicalRecordId;
    int gender = 0;
    QString firstDiagnosis = QStringLiteral("颈椎病");
    int maritalStatus = 1;
};

void storePatient(const StoredPatient& patient);
// Patients 患者1 … 患者count with phones 1380000001… and record numbers 2024-3-5-9-7-3100…
void storeNumberedPatients(int count);

// A main window with just the patient list's controls, named as MainWindow names them.
class PatientListTest : public ::testing::Test {
protected:
    PatientListTest();

    QStringList column(int column) const;
    int rows() const { return model()->rowCount(); }
    const QAbstractItemModel* model() const { return list->model(); }
    int selectedRow() const;
    void selectRow(int row);
    void searchFor(const QString& text);
    QAction* action(const char* name) const;
    void loadPatientPage(bool clearFirst) { controller->loadPatientPage(clearFirst); }

    TestProgram program;
    QList<MessageRequest>& messages = program.messages;
    std::optional<int>& programEndCode = program.programEndCode;
    QMainWindow window;
    QTableView* list = nullptr;
    QLineEdit* searchBox = nullptr;
    QPushButton* searchButton = nullptr;
    QPushButton* loadMoreButton = nullptr;
    QAction* nameOrPhoneMode = nullptr;
    QAction* recordNumberMode = nullptr;
    QMenu* popupMenu = nullptr;
    PatientListController* controller = nullptr;
};

}  // namespace qarn::test
