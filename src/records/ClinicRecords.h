#pragma once

#include "datastore/Database.h"
#include "datastore/Settings.h"
#include "datastore/TableCursor.h"
#include "datastore/TextSearchIndex.h"

#include <QObject>
#include <QString>
#include <memory>

namespace qarn {

// Announces changes of the stored records to whoever shows them (MainWindow's patient list).
class RecordEvents : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // A patient was added, changed or deleted, or a case went to a new patient.
    void patientsChanged();
};

// The clinic's open records: the one database, the shared cursor every handler re-opens on the
// table it needs, and where the settings file lives. The application owns the one instance and
// hands it to the windows it opens.
struct ClinicRecords {
    ClinicRecords() = default;
    explicit ClinicRecords(const QString& runDirectory);
    ClinicRecords(const ClinicRecords&) = delete;
    ClinicRecords& operator=(const ClinicRecords&) = delete;
    virtual ~ClinicRecords();

    QString runDirectory;       // folder of the executable, no trailing separator
    QString dataDirectory;      // runDirectory + "/sqlite/"
    QString resourceDirectory;  // runDirectory + "/资源数据/"

    Database database;
    TableCursor cursor;
    // The patients' searched texts in memory, made when a fuzzy search is first wanted; declared
    // after the database, so it goes before the database it listens to.
    std::unique_ptr<TextSearchIndex> patientSearchIndex;

    // The patient last opened from a list; the query's print leaves it set.
    QString currentMedicalRecordId;

    RecordEvents events;

    // The settings file ResourceDirectory + "qarn_setting.ini".
    Settings settings() const;
    // The database file in dataDirectory.
    QString databaseFile() const;
    // Re-opens the shared cursor on a table of the database (see TableId).
    bool selectTable(int tableId);
    // The cursor first: it reads through the database.
    void close();
};

}  // namespace qarn
