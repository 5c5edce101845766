/*
 * Runs prepared SQL directly on SQLite and counts or collects its rows. The constructor compiles
 * the statement, each run resets it, binds its values from index 1 and steps through the rows, and
 * the destructor finalizes it. A statement that did not compile stays null, and the runs then
 * return -1 or an empty list.
 */
#include "Reference.h"

namespace qarn::bench {

ReferenceQuery::ReferenceQuery(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

ReferenceQuery::~ReferenceQuery() {
    sqlite3_finalize(stmt_);
}

void ReferenceQuery::bind(const std::vector<ReferenceValue>& values) {
    sqlite3_reset(stmt_);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        if (values[i].isText) {
            // SQLITE_STATIC makes SQLite use the caller's bytes without a copy, so the values must
            // stay alive until the stepping is over.
            sqlite3_bind_text(stmt_, index, values[i].text.data(), static_cast<int>(values[i].text.size()),
                              SQLITE_STATIC);
        } else {
            sqlite3_bind_int64(stmt_, index, values[i].integer);
        }
    }
}

std::int64_t ReferenceQuery::run(const std::vector<ReferenceValue>& values) {
    if (!stmt_) return -1;
    bind(values);
    std::int64_t rows = 0;
    const int columns = sqlite3_column_count(stmt_);
    int result;
    while ((result = sqlite3_step(stmt_)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            sqlite3_column_text(stmt_, c);
            sqlite3_column_bytes(stmt_, c);
        }
        ++rows;
    }
    sqlite3_reset(stmt_);
    return result == SQLITE_DONE ? rows : -1;
}

std::vector<std::string> ReferenceQuery::texts(const std::vector<ReferenceValue>& values) {
    std::vector<std::string> found;
    if (!stmt_) return found;
    bind(values);
    while (sqlite3_step(stmt_) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, 0));
        found.emplace_back(text ? text : "");
    }
    sqlite3_reset(stmt_);
    return found;
}

sqlite3* openReferenceConnection(const std::string& fileName) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(fileName.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and it has to be closed.
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

}  // namespace qarn::bench
