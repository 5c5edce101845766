#pragma once

#include <QString>

namespace qarn {

class PgConnection;

// The channel on which the server announces every change of the clinic's records.
inline constexpr char changeChannel[] = "qarn_changes";

// Creates the clinic's tables on the server when they are missing: the thirteen tables of the
// local database with the same columns, each with an `id` key, a `row_version` for optimistic
// edits and a `change_seq` stamped from one sequence on every insert and update, plus
// `deleted_rows`, where deletions leave their change number. Safe to run from several programs
// at once. Returns the server's error text, empty on success.
QString createServerSchema(PgConnection& connection);

}  // namespace qarn
