/*
 * Gives the patient tests short helpers that seed rows, query them and run SQL on the database of
 * the current program(), so a TestProgram has to exist before these are called. The query helpers
 * pass on to functions of the same name that take the database first, while the insert helpers
 * fill a record, partly with fixed values, and hand it to a seeding function.
 */
#pragma once

#include "app/ProgramValues.h"
#include "support/Seeding.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QString>
#include <QStringList>
#include <QWidget>

// Rows written and read straight through SQL, so that tests check the stored data and not
// the code under test.
namespace qarn::test {

// The first argument picks the overload that takes a database, so the equal name does not make it
// call itself.
inline QStringList queryColumn(const QString& sql, const SqlValues& values = {}) {
    return test::queryColumn(program().database, sql, values);
}

inline int rowCount(const QString& table) { return test::rowCount(program().database, table); }

inline bool runSql(const QString& sql, const SqlValues& values = {}) {
    return test::runSql(program().database, sql, values);
}

inline void insertPatient(const QString& name, const QString& phone, const QString& idCardNo, const QString& number,
                          int age = 30, int gender = 0) {
    // Tests rely on the fixed values, for example on marital status 1 being shown as 已婚 and on the
    // section 腰痛.
    Patient patient;
    patient.name = name;
    patient.gender = gender;
    patient.age = age;
    patient.nation = QStringLiteral("汉族");
    patient.maritalStatus = 1;
    patient.phone = phone;
    patient.idCardNo = idCardNo;
    patient.address = QStringLiteral("北京");
    patient.occupation = QStringLiteral("教师");
    patient.medicalRecordId = number;
    patient.fullSection = QStringLiteral("腰痛");
    seedPatient(program().database, patient);
}

inline void insertCase(const QString& number, const QString& diagnosis, const QString& visitDate,
                       const QString& chiefComplaint = QStringLiteral("头痛"),
                       const QString& doctor = QStringLiteral("李医生")) {
    CaseRecord record;
    // All cases seeded here share this treatment id.
    record.treatmentId = QStringLiteral("T1");
    record.texts[chiefComplaintText] = chiefComplaint;
    record.texts[diagnosisText] = diagnosis;
    record.doctor = doctor;
    record.visitDate = visitDate;
    record.medicalRecordId = number;
    record.age = 30;
    seedCase(program().database, record);
}

inline void insertDoctor(const QString& name) { seedDoctor(program().database, name); }

// Leaving a box runs its lost-focus handler.
inline void leaveBox(QWidget* box) {
    // sendEvent runs the handler before it returns, and the box needs neither a shown window nor
    // the real focus.
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &event);
}

}  // namespace qarn::test
