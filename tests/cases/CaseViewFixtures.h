#pragma once

#include "ui/ProgramValues.h"

#include <QComboBox>
#include <QStringList>
#include <QWidget>
#include <array>

// Rows written straight into the test program's database, and control look-ups by object name.
namespace qarn::test {

struct PatientRow {
    QString name = QStringLiteral("张三");
    int gender = 1;
    int age = 45;
    QString nation = QStringLiteral("汉族");
    int maritalStatus = 1;
    QString phone = QStringLiteral("13800001111");
    QString idCardNo = QStringLiteral("110101197901010011");
    QString address = QStringLiteral("北京市东城区");
    QString occupation = QStringLiteral("教师");
    QString medicalRecordId = QStringLiteral("2024-3-5-9-7-3123456");
};

struct CaseRow {
    QString treatmentId = QStringLiteral("T001");
    std::array<QString, 9> texts = {
        QStringLiteral("腰痛三天"), QStringLiteral("弯腰搬物后起病"), QStringLiteral("腰肌紧张"),
        QStringLiteral("无"),       QStringLiteral("腰肌劳损"),       QStringLiteral("舒筋活络"),
        QStringLiteral("推拿"),     QStringLiteral("注意休息"),       QStringLiteral("复诊")};
    QString doctor = QStringLiteral("李医生");
    QString visitDate = QStringLiteral("2024-03-05 09:07:00");
    QString medicalRecordId = QStringLiteral("2024-3-5-9-7-3123456");
    int age = 44;
};

inline void addPatient(const PatientRow& row) {
    selectTable(PatientInfoTable);
    TableCursor& cursor = program().cursor;
    cursor.addNew();
    cursor.write(1, row.name);
    cursor.write(2, row.gender);
    cursor.write(3, row.age);
    cursor.write(4, row.nation);
    cursor.write(5, row.maritalStatus);
    cursor.write(6, row.phone);
    cursor.write(7, row.idCardNo);
    cursor.write(8, row.address);
    cursor.write(9, row.occupation);
    cursor.write(10, row.medicalRecordId);
    cursor.update();
}

inline void addCase(const CaseRow& row) {
    selectTable(CasesTable);
    TableCursor& cursor = program().cursor;
    cursor.addNew();
    cursor.write(1, row.treatmentId);
    for (int i = 0; i < 9; ++i) cursor.write(2 + i, row.texts[static_cast<std::size_t>(i)]);
    cursor.write(11, row.doctor);
    cursor.write(12, row.visitDate);
    cursor.write(13, row.medicalRecordId);
    cursor.write(14, row.age);
    cursor.update();
}

inline void addDoctor(const QString& name) {
    selectTable(DoctorsTable);
    program().cursor.addNew();
    program().cursor.write(1, name);
    program().cursor.update();
}

// Column texts of one record of cases.
inline QStringList caseColumns(int recordNo) {
    selectTable(CasesTable);
    QStringList columns;
    if (!program().cursor.gotoRecord(recordNo)) return columns;
    for (int ordinal = 1; ordinal <= 14; ++ordinal) columns.append(program().cursor.readText(ordinal));
    return columns;
}

inline int caseCount() {
    selectTable(CasesTable);
    return program().cursor.count();
}

template <typename Control>
Control& control(QWidget& window, const char16_t* name) {
    auto* found = window.findChild<Control*>(QString::fromUtf16(name));
    if (!found) qFatal("control %s not found", qPrintable(QString::fromUtf16(name)));
    return *found;
}

inline QStringList itemsOf(QComboBox& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) items.append(list.itemText(i));
    return items;
}

}  // namespace qarn::test
