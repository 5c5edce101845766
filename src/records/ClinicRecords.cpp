#include "records/ClinicRecords.h"

#include "datastore/Schema.h"

namespace qarn {

ClinicRecords::ClinicRecords(const QString& runDirectoryPath)
    : runDirectory(runDirectoryPath),
      dataDirectory(runDirectoryPath + QStringLiteral("/sqlite/")),
      resourceDirectory(runDirectoryPath + QStringLiteral("/资源数据/")) {}

ClinicRecords::~ClinicRecords() {
    patientSearchIndex.reset();
    close();
}

Settings ClinicRecords::settings() const { return Settings(resourceDirectory + QStringLiteral("qarn_setting.ini")); }

QString ClinicRecords::databaseFile() const { return dataDirectory + databaseFileName; }

bool ClinicRecords::selectTable(int tableId) { return qarn::selectTable(cursor, database, tableId); }

void ClinicRecords::close() {
    cursor.close();
    database.close();
}

}  // namespace qarn
