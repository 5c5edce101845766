#pragma once

#include "datastore/Database.h"
#include "records/CaseRecord.h"
#include "records/Patient.h"

#include <QString>
#include <QStringList>

// The one way tests store patients, cases and doctors and read rows back: straight through SQL,
// so that a test checks the code under test against data that code did not write.
namespace qarn::test {

QStringList queryColumn(Database& database, const QString& sql, const SqlValues& values = {});
bool runSql(Database& database, const QString& sql, const SqlValues& values = {});
int rowCount(Database& database, const QString& table);

bool seedPatient(Database& database, const Patient& patient);
bool seedCase(Database& database, const CaseRecord& record);
bool seedDoctor(Database& database, const QString& name);
// The patient 张三 (record P1) with two visits and one doctor: what every window can be opened on.
void seedPatientWithTwoVisits(Database& database, const QString& doctor);

// Every column of one row of `cases` as text, by rowid.
QStringList caseRowTexts(Database& database, qint64 rowid);

}  // namespace qarn::test
