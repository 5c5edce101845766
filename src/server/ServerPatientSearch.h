#pragma once

#include "records/PatientQueries.h"
#include "records/PatientRow.h"
#include "records/StoreResult.h"

#include <QString>

namespace qarn {

class PgConnection;
class ServerSearchIndex;

namespace server {

// The patients a fuzzy search finds, in order of adding, their texts to be read as they are shown:
// by the index in memory once it is built, else by one pass over the table on the server, with the
// same rows either way. A text of Latin letters finds names by their pinyin as well.
StoreResult<PatientListRows> fuzzySearchPatients(PgConnection& connection, ServerSearchIndex* index,
                                                 const QString& text, PatientSearchMode mode);

}  // namespace server
}  // namespace qarn
