#pragma once

#include <QString>

namespace qarn {

class Connection;

// The two indexes the program adds to a file in idle time (IdleIndexBuild), beside the four that
// come with their tables. A reader that does not know them ignores them.
inline const QString visitDateOtherFormsIndex = QStringLiteral("visit_date_other_forms");
inline const QString patientGenderIndex = QStringLiteral("patient_info_gender");

// Turns off on the connection what a file's schema could run: triggers, views, functions with side
// effects, and writes to the schema by SQL tricks. The program uses none of them, and a file from
// outside must not bring code in. False when SQLite refused one of them.
bool refuseSchemaCode(Connection& connection);

// Why the schema of the open database is not the program's: the first trigger, view, virtual
// table, unknown table or unknown index it holds, named; empty when it holds only the program's
// thirteen tables, their indexes and SQLite's own tables. A file that brings more could bring code
// that runs on the program's writes, so it is refused.
QString unknownSchemaObject(Connection& connection);

// The same for a file, opened read-only with nothing in its schema run; also when the file cannot
// be read as a database.
QString unknownSchemaObjectOfFile(const QString& fileName);

}  // namespace qarn
