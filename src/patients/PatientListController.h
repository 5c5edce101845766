#pragma once

#include <QObject>
#include <QPoint>

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace qarn {

class PatientListModel;
class SearchIndexIdleBuild;
struct ClinicRecords;

// "置当前表：个人信息表错误。", then the program ends.
void reportPatientTableError();

// MainWindow's controls that the patient list works with.
struct PatientListControls {
    QTableView* list = nullptr;
    QLineEdit* searchBox = nullptr;
    QPushButton* searchButton = nullptr;
    QPushButton* loadMoreButton = nullptr;
    QAction* nameOrPhoneMode = nullptr;    // 姓名或手机号模糊搜索
    QAction* recordNumberMode = nullptr;   // 病例号模糊搜索
    QMenu* popupMenu = nullptr;            // 患者列表框菜单
    QAction* refreshItem = nullptr;        // 查看_刷新
    QAction* menuRefresh = nullptr;        // 患者列表框菜单_刷新
    QAction* copyName = nullptr;           // 患者列表框菜单_复制患者姓名
    QAction* copyPhone = nullptr;          // 患者列表框菜单_复制患者手机号
    QAction* copyRecordNumber = nullptr;   // 患者列表框菜单_复制患者病历号
    QAction* copyPersonalInfo = nullptr;   // 患者列表框菜单_复制全部个人信息
};

// The behaviour of MainWindow's patient list, search box, its buttons and menus. It reloads itself
// whenever the records announce a change of patients. Every control is given; none may be null.
class PatientListController : public QObject {
    Q_OBJECT

public:
    PatientListController(ClinicRecords& records, const PatientListControls& controls, QObject* parent);

    PatientListModel& model() { return *model_; }

    // Appends the next page of twenty patients; with clearFirst the list starts again at the first.
    void loadPatientPage(bool clearFirst);
    // The record number the next page starts at.
    int nextPageStart() const { return next_; }
    // Where the next page starts; the list itself only ever moves on page by page.
    void setNextPageStart(int recordNo) { next_ = recordNo; }
    // True while the list shows a search's result rather than pages.
    bool showsSearchResult() const { return isSearchResult_; }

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

    // Holds the idle build of the fuzzy searches' index back while the program starts, so that
    // its slices do not delay the first paint; released, it begins if a fuzzy search is chosen.
    void holdSearchIndexBuild(bool held);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectControls();
    void connectMenus(const PatientListControls& controls);
    void selectRow(int row);
    void focusList();
    bool handleListKey(const QKeyEvent& event);
    bool fuzzyModeChosen() const;
    void writeFuzzyMode(const QString& value);

    ClinicRecords& records_;
    int next_ = 1;
    bool isSearchResult_ = false;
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
