#pragma once

#include "app/ProgramValues.h"
#include "support/Seeding.h"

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
    Patient patient;
    patient.name = row.name;
    patient.gender = row.gender;
    patient.age = row.age;
    patient.nation = row.nation;
    patient.maritalStatus = row.maritalStatus;
    patient.phone = row.phone;
    patient.idCardNo = row.idCardNo;
    patient.address = row.address;
    patient.occupation = row.occupation;
    patient.medicalRecordId = row.medicalRecordId;
    seedPatient(program().database, patient);
}

inline void addCase(const CaseRow& row) {
    CaseRecord record;
    record.treatmentId = row.treatmentId;
    record.texts = row.texts;
    record.doctor = row.doctor;
    record.visitDate = row.visitDate;
    record.medicalRecordId = row.medicalRecordId;
    record.age = row.age;
    seedCase(program().database, record);
}

inline void addDoctor(const QString& name) { seedDoctor(program().database, name); }

// Column texts of one record of cases; records are numbered by rowid order, and tests never delete
// before they read, so record n is rowid n.
inline QStringList caseColumns(int recordNo) { return caseRowTexts(program().database, recordNo); }

inline int caseCount() { return rowCount(program().database, QStringLiteral("cases")); }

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
