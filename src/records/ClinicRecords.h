#pragma once

#include "datastore/Database.h"
#include "datastore/Settings.h"
#include "datastore/TableCursor.h"
#include "datastore/TextSearchIndex.h"
#include "records/RecordEvents.h"
#include "records/RecordStore.h"

#include <QString>
#include <memory>

namespace qarn {

// The clinic's open records: the store through which windows and commands read and write them,
// its change events, and where the settings file lives. The application owns the one instance and
// hands it to the windows it opens.
struct ClinicRecords {
    ClinicRecords();
    explicit ClinicRecords(const QString& runDirectory);
    ClinicRecords(const ClinicRecords&) = delete;
    ClinicRecords& operator=(const ClinicRecords&) = delete;
    virtual ~ClinicRecords();

    QString runDirectory;       // folder of the executable, no trailing separator
    QString dataDirectory;      // runDirectory + "/sqlite/"
    QString resourceDirectory;  // runDirectory + "/资源数据/"

    // The SQLite file's connection and the table cursor shared by its operations; only the
    // SQLite store works through them (and tests, which check the file itself).
    Database database;
    TableCursor cursor;
    // The patients' searched texts in memory, made when a fuzzy search is first wanted; declared
    // after the database, so it goes before the database it listens to.
    std::unique_ptr<TextSearchIndex> patientSearchIndex;

    // The patient last opened from a list; the query's print leaves it set.
    QString currentMedicalRecordId;

    RecordEvents events;

    // The store every window and command reads and writes through: the SQLite file
    // dataDirectory + "qarn_Case_data.db" unless another store was put in its place.
    RecordStore& store() { return *store_; }
    // Puts another store in place of the SQLite file (one that announces on `events`).
    void useStore(std::unique_ptr<RecordStore> store);

    // The settings file ResourceDirectory + "qarn_setting.ini".
    Settings settings() const;
    // The database file in dataDirectory.
    QString databaseFile() const;
    // Re-opens the shared cursor on a table of the database (see TableId).
    bool selectTable(int tableId);
    void close();

private:
    std::unique_ptr<RecordStore> store_;
};

}  // namespace qarn
