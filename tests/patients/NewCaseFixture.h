#pragma once

#include "datastore/Database.h"
#include "ui/ProgramValues.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QString>
#include <QStringList>
#include <QWidget>

// Rows written and read straight through SQL, so that tests check the stored data and not
// the code under test.
namespace qarn::test {

inline QStringList queryColumn(const QString& sql, const SqlValues& values = {}) {
    Statement statement(program().database.handle(), sql);
    statement.bindAll(values);
    QStringList texts;
    while (statement.step()) texts.append(statement.text(0));
    return texts;
}

inline int rowCount(const QString& table) {
    return queryColumn(QStringLiteral("SELECT count(*) FROM ") + table).value(0).toInt();
}

inline bool runSql(const QString& sql, const SqlValues& values = {}) {
    Statement statement(program().database.handle(), sql);
    return statement.isValid() && statement.bindAll(values) && statement.run();
}

inline void insertPatient(const QString& name, const QString& phone, const QString& idCardNo, const QString& number,
                          int age = 30, int gender = 0) {
    runSql(QStringLiteral("INSERT INTO patient_info (name, gender, age, nation, marital_status, phone, id_card_no, "
                          "address, occupation, medical_record_id, full_section) "
                          "VALUES (?, ?, ?, '汉族', 1, ?, ?, '北京', '教师', ?, '腰痛')"),
           {name, gender, age, phone, idCardNo, number});
}

inline void insertCase(const QString& number, const QString& diagnosis, const QString& visitDate,
                       const QString& chiefComplaint = QStringLiteral("头痛"),
                       const QString& doctor = QStringLiteral("李医生")) {
    runSql(QStringLiteral("INSERT INTO cases (treatment_id, chief_complaint, diagnosis, doctor, visit_date, "
                          "medical_record_id, age) VALUES ('T1', ?, ?, ?, ?, ?, 30)"),
           {chiefComplaint, diagnosis, doctor, visitDate, number});
}

inline void insertDoctor(const QString& name) {
    runSql(QStringLiteral("INSERT INTO doctors (name) VALUES (?)"), {name});
}

// Leaving a box runs its lost-focus handler.
inline void leaveBox(QWidget* box) {
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &event);
}

}  // namespace qarn::test
