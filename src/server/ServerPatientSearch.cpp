/*
 * Finds patients whose record number, or whose phone or name, contains a text, and in the second
 * mode also names that fit the text read as pinyin. Both lookups ask the in-memory index first and
 * turn to the server when there is no index or it gives no answer. Each must yield ascending ids,
 * because the search merges the two lists in one pass. A failed query ends the search with the
 * connection's error text.
 */
#include "server/ServerPatientSearch.h"

#include "records/PatientSearchGroups.h"
#include "server/PgConnection.h"
#include "server/ServerSearchIndex.h"
#include "text/PinyinForms.h"

#include <algorithm>
#include <iterator>

namespace qarn::server {

namespace {

// The ids, ascending, of the rows a statement selects (with the text as $1).
std::optional<std::vector<std::int64_t>> selectedIds(PgConnection& connection, const char* sql, const QString& text) {
    const PgResult result = connection.exec(sql, PgParams().add(text));
    if (!result.ok()) return std::nullopt;
    std::vector<std::int64_t> ids;
    ids.reserve(static_cast<std::size_t>(result.rows()));
    for (int row = 0; row < result.rows(); ++row) ids.push_back(result.number(row, 0));
    return ids;
}

// strpos compares characters of the UTF-8 text, as the index compares bytes; NULL never matches.
std::optional<std::vector<std::int64_t>> containing(PgConnection& connection, ServerSearchIndex* index,
                                                    const QString& text, PatientSearchMode mode) {
    const bool byNumber = mode == PatientSearchMode::RecordNumber;
    if (index) {
        // A list with no ids is still an answer and is returned as it is; only an empty optional
        // leads on to the server.
        if (auto found = index->find(byNumber ? RecordNumberGroup : PhoneOrNameGroup, text)) return found;
    }
    return selectedIds(connection,
                       byNumber ? "SELECT id FROM patient_info WHERE strpos(medical_record_id, $1) > 0 ORDER BY id"
                                : "SELECT id FROM patient_info WHERE strpos(phone, $1) > 0 OR strpos(name, $1) > 0 "
                                  "ORDER BY id",
                       text);
}

// Pinyin is matched here and not in SQL, so without an index the whole name column is fetched from
// the server.
std::optional<std::vector<std::int64_t>> byPinyin(PgConnection& connection, ServerSearchIndex* index,
                                                  const PinyinQuery& query) {
    if (index) {
        if (auto found =
                index->rowsWhere(NamePinyinGroup, [&query](std::string_view forms) { return query.matches(forms); }))
            return found;
    }
    // Every name is read and tested.
    const PgResult names = connection.exec("SELECT id, name FROM patient_info ORDER BY id");
    if (!names.ok()) return std::nullopt;
    std::vector<std::int64_t> ids;
    for (int row = 0; row < names.rows(); ++row)
        if (nameMatchesPinyin(names.bytes(row, 1), query)) ids.push_back(names.number(row, 0));
    return ids;
}

}  // namespace

StoreResult<PatientListRows> fuzzySearchPatients(PgConnection& connection, ServerSearchIndex* index,
                                                 const QString& text, PatientSearchMode mode) {
    PatientListRows rows;
    // strpos gives 1 for an empty text, so without this return the query would select the patients
    // instead of none.
    if (text.isEmpty()) return rows;
    std::optional<std::vector<std::int64_t>> found = containing(connection, index, text, mode);
    if (!found) return StoreResult<PatientListRows>::failed(connection.lastError());
    const std::optional<PinyinQuery> query =
        mode == PatientSearchMode::NameOrPhone ? PinyinQuery::fromText(text) : std::nullopt;
    if (query) {
        const std::optional<std::vector<std::int64_t>> named = byPinyin(connection, index, *query);
        if (!named) return StoreResult<PatientListRows>::failed(connection.lastError());
        // set_union needs both lists ascending and keeps an id found in both once: {2, 5} and {5,
        // 9} give {2, 5, 9}.
        std::vector<std::int64_t> both;
        both.reserve(found->size() + named->size());
        std::set_union(found->begin(), found->end(), named->begin(), named->end(), std::back_inserter(both));
        found = std::move(both);
    }
    rows.rowids = std::move(*found);
    return rows;
}

}  // namespace qarn::server
