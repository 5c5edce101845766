#pragma once

#include "datastore/Database.h"

#include <QString>
#include <vector>

namespace qarn {

// The program's database file, in its data folder.
inline constexpr QLatin1String databaseFileName("qarn_Case_data.db");

// One of the program's thirteen tables, with the message shown when it cannot be created.
struct TableSchema {
    QString name;
    std::vector<FieldDefinition> fields;
    QString indexStatement;          // empty for tables without indexes
    QString createFailureMessage;
    QString indexFailureMessage;     // empty for tables without indexes
};

// The tables in the fixed order in which they are examined (TableId 1..13).
const std::vector<TableSchema>& programTables();

// The quick check reads every page of the file: milliseconds for a young database, about 60 ms
// for 80 MB even from the page cache, most of a minute for one of a million patients, and every
// start and every re-opening after a backup waits for it before the window shows. Files up to
// this size get it in full; larger ones the structure check (header, schema, page count against
// the file size), and the full check later, in the background (BackgroundIntegrityCheck).
inline constexpr qint64 fullOpeningCheckBytes = qint64{4} * 1024 * 1024;

// Opens (creating when absent) the database file. A file that is not an SQLite database, fails the
// opening check or holds more than unknownSchemaObject allows is refused, never written to, logged.
bool openDatabaseFile(Database& database, const QString& fileName);

// Creates every missing table (and the indexes of a table created now), in order.
// Returns the empty text on success, else the message of the step that failed; the
// tables after it are not examined.
QString createMissingTables(Database& database);

}  // namespace qarn
