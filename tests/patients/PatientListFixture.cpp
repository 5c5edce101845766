#include "PatientListFixture.h"

#include "datastore/Database.h"

#include <QMenuBar>

namespace qarn::test {

void storePatient(const StoredPatient& patient) {
    Statement insert(qarn::program().database.handle(),
                     QStringLiteral("INSERT INTO patient_info (name, gender, age, nation, marital_status, phone, "
                                    "id_card_no, address, occupation, medical_record_id, full_section) "
                                    "VALUES (?, ?, 30, '汉族', ?, ?, '', '', '', ?, ?)"));
    ASSERT_TRUE(insert.bindAll({patient.name, patient.gender, patient.maritalStatus, patient.phone,
                                patient.medicalRecordId, patient.firstDiagnosis}));
    ASSERT_TRUE(insert.run());
}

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
    searchBox->setMaxLength(50);
    searchButton = new QPushButton(QStringLiteral("搜索(&s)"), central);
    searchButton->setObjectName(QStringLiteral("按钮_搜索患者"));
    loadMoreButton = new QPushButton(QStringLiteral("加载更多"), central);
    loadMoreButton->setObjectName(QStringLiteral("按钮_加载更多"));

    QMenu* view = window.menuBar()->addMenu(QStringLiteral("查看(&k)"));
    view->addAction(QStringLiteral("刷新"))->setObjectName(QStringLiteral("查看_刷新"));
    QMenu* fuzzy = window.menuBar()->addMenu(QStringLiteral("患者查询模糊搜索"));
    nameOrPhoneMode = fuzzy->addAction(QStringLiteral("姓名或手机号模糊搜索"));
    nameOrPhoneMode->setObjectName(QStringLiteral("患者查询模糊搜索_姓名或手机号模糊搜索"));
    nameOrPhoneMode->setCheckable(true);
    recordNumberMode = fuzzy->addAction(QStringLiteral("病例号模糊搜索"));
    recordNumberMode->setObjectName(QStringLiteral("患者查询模糊搜索_病例号模糊搜索"));
    recordNumberMode->setCheckable(true);

    popupMenu = new QMenu(QStringLiteral("患者列表框菜单"), &window);
    popupMenu->setObjectName(QStringLiteral("患者列表框菜单"));
    for (const char* item : {"刷新", "复制患者姓名", "复制患者手机号", "复制患者病历号", "复制全部个人信息"}) {
        QAction* entry = popupMenu->addAction(QString::fromUtf8(item));
        entry->setObjectName(QStringLiteral("患者列表框菜单_") + QString::fromUtf8(item));
    }
    attachPatientList(window);
}

QStringList PatientListTest::column(int column) const {
    QStringList texts;
    for (int row = 0; row < rows(); ++row) texts.append(model()->index(row, column).data().toString());
    return texts;
}

int PatientListTest::selectedRow() const {
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void PatientListTest::selectRow(int row) {
    list->selectionModel()->setCurrentIndex(model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PatientListTest::searchFor(const QString& text) {
    searchBox->setText(text);
    searchButton->click();
}

QAction* PatientListTest::action(const char* name) const {
    return window.findChild<QAction*>(QString::fromUtf8(name));
}

}  // namespace qarn::test
