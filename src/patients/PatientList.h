#pragma once

class QMainWindow;

namespace qarn {

// Connects the patient list, the search box and buttons, and the list's menus of MainWindow
// (found by object name) to the list's behaviour. MainWindow calls this once when created.
void attachPatientList(QMainWindow& mainWindow);

// Appends the next page of twenty patients; with clearFirst the list starts again at the first.
void loadPatientPage(bool clearFirst);

}  // namespace qarn
