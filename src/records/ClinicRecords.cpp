/*
 * Ties the database, cursor, search index and events to the store that works through them, and
 * derives the folders from the run directory. Shutting down goes from the store to the cursor to
 * the connection.
 */
#include "records/ClinicRecords.h"

#include "datastore/Schema.h"
#include "records/SqliteRecordStore.h"

namespace qarn {

ClinicRecords::ClinicRecords()
    : store_(std::make_unique<SqliteRecordStore>(database, cursor, patientSearchIndex, events, QString())) {}

// Members are initialised in declaration order, so dataDirectory is ready when store_, declared
// last, builds its file path from it.
ClinicRecords::ClinicRecords(const QString& runDirectoryPath)
    : runDirectory(runDirectoryPath),
      dataDirectory(runDirectoryPath + QStringLiteral("/sqlite/")),
      resourceDirectory(runDirectoryPath + QStringLiteral("/资源数据/")),
      store_(std::make_unique<SqliteRecordStore>(database, cursor, patientSearchIndex, events,
                                                 dataDirectory + databaseFileName)) {}

// The index goes while the database it listens to is still open, and the store goes before the
// members it was given.
ClinicRecords::~ClinicRecords() {
    patientSearchIndex.reset();
    close();
    store_.reset();
}

// The new store must not be null, since store() and close() use it unchecked.
void ClinicRecords::useStore(std::unique_ptr<RecordStore> store) {
    if (store_) store_->close();
    store_ = std::move(store);
}

Settings ClinicRecords::settings() const { return Settings(resourceDirectory + QStringLiteral("qarn_setting.ini")); }

QString ClinicRecords::databaseFile() const { return dataDirectory + databaseFileName; }

// The qualification is needed because the member's name hides the free function.
bool ClinicRecords::selectTable(int tableId) { return qarn::selectTable(cursor, database, tableId); }

void ClinicRecords::close() {
    store_->close();
    // The SQLite file's own connection, also when another store took its place.
    cursor.close();
    database.close();
}

}  // namespace qarn
