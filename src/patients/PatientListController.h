#pragma once

#include <QObject>
#include <QPoint>

class QAction;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPushButton;
class QTableView;

namespace qarn {

class PatientListModel;
class SearchIndexIdleBuild;

// "置当前表：个人信息表错误。", then the program ends.
void reportPatientTableError();

// The behaviour of MainWindow's patient list, search box, its buttons and menus. The controls are
// found by object name; a control that is missing simply has no behaviour.
class PatientListController : public QObject {
    Q_OBJECT

public:
    explicit PatientListController(QMainWindow& window);

    PatientListModel& model() { return *model_; }

    void search();
    void loadMore();
    void refresh();
    void openSelectedPatient();
    void showPopupMenu(const QPoint& globalPosition);
    void copySelectedCell(int column);
    void copyPersonalInfo();
    // The fuzzy-search menu items; wasChecked is the item's state before the user chose it.
    void switchNameOrPhoneMode(bool wasChecked);
    void switchRecordNumberMode(bool wasChecked);

    // Row index of the selected row, -1 when none is selected.
    int selectedRow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectControls(QMainWindow& window);
    void connectMenus(QMainWindow& window);
    void selectRow(int row);
    void focusList();
    bool handleListKey(int key);
    bool fuzzyModeChosen() const;

    PatientListModel* model_ = nullptr;
    QTableView* list_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* loadMoreButton_ = nullptr;
    QAction* nameOrPhoneMode_ = nullptr;
    QAction* recordNumberMode_ = nullptr;
    QMenu* popupMenu_ = nullptr;
    SearchIndexIdleBuild* searchIndexBuild_ = nullptr;
};

}  // namespace qarn
