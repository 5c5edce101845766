/*
 * Builds the window that the patient list tests run in, and the helpers that act on it. The
 * constructor makes bare widgets, gathers them into a PatientListControls and hands that to a
 * PatientListController, whose behaviour the tests check. The storing functions write to the
 * database behind qarn::program() and do not touch the list, so a test stores first and then calls
 * loadPatientPage. After that the helpers work the list through its own widgets and read results
 * from its model and selection.
 */
#include "PatientListFixture.h"

#include "support/Seeding.h"

#include <QMenuBar>

namespace qarn::test {

// Age and nation are fixed because the copied personal info is compared with them (年龄：30, 汉族). A
// failing ASSERT_TRUE returns from this function alone: the test is marked failed, but the caller
// runs on.
void storePatient(const StoredPatient& stored) {
    Patient patient;
    patient.name = stored.name;
    patient.gender = stored.gender;
    patient.age = 30;
    patient.nation = QStringLiteral("汉族");
    patient.maritalStatus = stored.maritalStatus;
    patient.phone = stored.phone;
    patient.medicalRecordId = stored.medicalRecordId;
    patient.fullSection = stored.firstDiagnosis;
    ASSERT_TRUE(seedPatient(qarn::program().database, patient));
}

// All the inserts share one transaction. For i = 45 the patient is 患者45 with phone 13800000045 (45
// padded to 8 digits) and record number 2024-3-5-9-7-3145 (100 + 45 after the 3).
void storeNumberedPatients(int count) {
    ASSERT_TRUE(qarn::program().database.begin());
    for (int i = 1; i <= count; ++i) {
        storePatient({QStringLiteral("患者%1").arg(i), QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
                      QStringLiteral("2024-3-5-9-7-3%1").arg(100 + i)});
    }
    ASSERT_TRUE(qarn::program().database.commit());
}

PatientListTest::PatientListTest() {
    auto* central = new QWidget(&window);
    window.setCentralWidget(central);
    list = new QTableView(central);
    list->setObjectName(QStringLiteral("列表框_患者信息"));
    searchBox = new QLineEdit(central);
    searchBox->setObjectName(QStringLiteral("编辑框_搜索"));
    // setText() cuts at this length too, so the longest search text a test can use has 50
    // characters.
    searchBox->setMaxLength(50);
    searchButton = new QPushButton(QStringLiteral("搜索(&s)"), central);
    searchButton->setObjectName(QStringLiteral("按钮_搜索患者"));
    loadMoreButton = new QPushButton(QStringLiteral("加载更多"), central);
    loadMoreButton->setObjectName(QStringLiteral("按钮_加载更多"));

    PatientListControls controls;
    QMenu* view = window.menuBar()->addMenu(QStringLiteral("查看(&k)"));
    controls.refreshItem = view->addAction(QStringLiteral("刷新"));
    controls.refreshItem->setObjectName(QStringLiteral("查看_刷新"));
    QMenu* fuzzy = window.menuBar()->addMenu(QStringLiteral("患者查询模糊搜索"));
    nameOrPhoneMode = fuzzy->addAction(QStringLiteral("姓名或手机号模糊搜索"));
    nameOrPhoneMode->setObjectName(QStringLiteral("患者查询模糊搜索_姓名或手机号模糊搜索"));
    nameOrPhoneMode->setCheckable(true);
    recordNumberMode = fuzzy->addAction(QStringLiteral("病例号模糊搜索"));
    recordNumberMode->setObjectName(QStringLiteral("患者查询模糊搜索_病例号模糊搜索"));
    recordNumberMode->setCheckable(true);

    popupMenu = new QMenu(QStringLiteral("患者列表框菜单"), &window);
    popupMenu->setObjectName(QStringLiteral("患者列表框菜单"));
    // Pairs by position with texts below: entry 1 sets controls.copyName and names it
    // 患者列表框菜单_复制患者姓名, the name action() looks up. Keep both arrays and the loop bound in step.
    QAction** items[] = {&controls.menuRefresh, &controls.copyName, &controls.copyPhone, &controls.copyRecordNumber,
                         &controls.copyPersonalInfo};
    const char* texts[] = {"刷新", "复制患者姓名", "复制患者手机号", "复制患者病历号", "复制全部个人信息"};
    for (int i = 0; i < 5; ++i) {
        *items[i] = popupMenu->addAction(QString::fromUtf8(texts[i]));
        (*items[i])->setObjectName(QStringLiteral("患者列表框菜单_") + QString::fromUtf8(texts[i]));
    }
    controls.list = list;
    controls.searchBox = searchBox;
    controls.searchButton = searchButton;
    controls.loadMoreButton = loadMoreButton;
    controls.nameOrPhoneMode = nameOrPhoneMode;
    controls.recordNumberMode = recordNumberMode;
    controls.popupMenu = popupMenu;
    // Comes last because the controls are passed as they stand here; a pointer filled in later
    // would not be in them.
    controller = new PatientListController(qarn::program(), controls, &window);
}

QStringList PatientListTest::column(int column) const {
    QStringList texts;
    for (int row = 0; row < rows(); ++row) texts.append(model()->index(row, column).data().toString());
    return texts;
}

// Gives -1 when no whole row is selected.
int PatientListTest::selectedRow() const {
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

// Sets the current index along with the selection, so that keys sent to the list start from this
// row.
void PatientListTest::selectRow(int row) {
    list->selectionModel()->setCurrentIndex(model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PatientListTest::searchFor(const QString& text) {
    searchBox->setText(text);
    searchButton->click();
}

// Searches the window's children at every depth, which reaches the pop-up menu's items as well; an
// unknown name gives nullptr.
QAction* PatientListTest::action(const char* name) const {
    return window.findChild<QAction*>(QString::fromUtf8(name));
}

}  // namespace qarn::test
