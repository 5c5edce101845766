#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qarn::bench {

// A value bound into a reference query.
struct ReferenceValue {
    std::string text;
    std::int64_t integer = 0;
    bool isText = true;
    static ReferenceValue of(std::string value) { return {std::move(value), 0, true}; }
    static ReferenceValue of(std::int64_t value) { return {{}, value, false}; }
};

// A query run straight through SQLite on a connection of its own: the floor against which the
// program's way to the same rows is compared. Prepared once; each run binds, steps every row and
// touches every column as text, so that SQLite does all the work the program asks of it.
class ReferenceQuery {
public:
    ReferenceQuery(sqlite3* db, const char* sql);
    ~ReferenceQuery();
    ReferenceQuery(const ReferenceQuery&) = delete;
    ReferenceQuery& operator=(const ReferenceQuery&) = delete;

    bool valid() const { return stmt_ != nullptr; }
    // The number of rows, -1 on an error.
    std::int64_t run(const std::vector<ReferenceValue>& values = {});
    // The first column of every row, as text (for choosing samples).
    std::vector<std::string> texts(const std::vector<ReferenceValue>& values = {});

private:
    void bind(const std::vector<ReferenceValue>& values);
    sqlite3_stmt* stmt_ = nullptr;
};

// Opens the file read-only for the reference queries; null when it cannot.
sqlite3* openReferenceConnection(const std::string& fileName);

}  // namespace qarn::bench
