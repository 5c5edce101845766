#pragma once

#include "records/DoctorStore.h"
#include "records/PhraseStore.h"
#include "records/StoreResult.h"
#include "records/TemplateStore.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qarn {

class PgConnection;

// The doctors, quick phrases and case templates on the server, in the order they were added.
// Failures come back with the server's text.
namespace server {

// The six column texts of each doctor and its key.
StoreResult<std::vector<std::pair<RecordKey, QStringList>>> doctorRows(PgConnection& connection);
StoreResult<bool> employeeNumberExists(PgConnection& connection, const QString& employeeId);
StoreResult<RecordKey> addDoctor(PgConnection& connection, const DoctorFields& doctor);

StoreResult<QStringList> phrasesOf(PgConnection& connection, int category, int location);
StoreResult<std::vector<PhraseRow>> phraseRows(PgConnection& connection, int category);
StoreResult<RecordKey> addPhrase(PgConnection& connection, int category, int location, const QString& text);
// Empties the nine phrase tables in order, each on its own; the category that failed, if one did.
StoreResult<std::optional<int>> clearAllPhrases(PgConnection& connection);

StoreResult<std::vector<TemplateRow>> templateRows(PgConnection& connection, int first, int limit);
StoreResult<TemplateRecord> findTemplate(PgConnection& connection, RecordKey key);
StoreResult<RecordKey> addTemplate(PgConnection& connection, const TemplateRecord& record);
StoreStatus editTemplate(PgConnection& connection, RecordKey key, const TemplateRecord& record);

// Deletes one row of a table of the program's list by key; fails when no such row is there.
StoreStatus deleteRow(PgConnection& connection, const QString& table, RecordKey key);
StoreResult<std::int64_t> rowCount(PgConnection& connection, const QString& table);

}  // namespace server
}  // namespace qarn
