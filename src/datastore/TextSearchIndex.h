#pragma once

#include "datastore/Database.h"
#include "datastore/SearchTexts.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qarn {

// An in-memory copy of some text columns of one table, searched for a substring far faster than
// a pass over the table's pages. Columns are addressed by 1-based ordinal in the table's
// declaration, as a cursor addresses them, and searched in groups: a row is a candidate for a
// group when any of the group's columns contains the text, compared byte for byte in UTF-8 as
// SQLite's instr() compares.
//
// The index only narrows a search down. Every row this connection changes is read again before
// the next search, and a change by another connection or to the schema starts it afresh; rows it
// names that no longer match (a row replaced on a key conflict, say) are for the caller to drop
// when it reads them.
class TextSearchIndex {
public:
    TextSearchIndex(Database& database, QString tableName, std::vector<std::vector<int>> columnGroups);
    ~TextSearchIndex();
    TextSearchIndex(const TextSearchIndex&) = delete;
    TextSearchIndex& operator=(const TextSearchIndex&) = delete;

    // Reads up to maxRows further rows; true once every row has been read. Small steps let the
    // event loop build the index while the program is idle. Reads nothing inside a transaction.
    bool buildStep(int maxRows);
    // True when every row has been read and nothing found since needs reading again.
    bool isComplete() const { return complete_ && dirty_.empty(); }
    // True when the last step could not read the table; the next search tries again.
    bool failed() const { return failed_; }

    // The rowids, ascending, of the rows whose texts in the group contain the text. The index is
    // completed and brought up to date first. Nullopt when it cannot answer: an empty text, a
    // text with a NUL character, an unknown group, a table it cannot read, or a transaction still
    // open on the connection (what it would read might yet be rolled back). When more than
    // `limit` rows match, the search stops and returns limit + 1 of them, not necessarily the first.
    std::optional<std::vector<std::int64_t>> candidates(std::size_t group, const QString& text,
                                                        std::size_t limit = std::numeric_limits<std::size_t>::max());

    // What a group keeps of each row in place of its texts, made from them (the group's columns,
    // each followed by a NUL) and appended to `kept`: a form the row is found by that the table
    // does not hold, built in the same steps and kept in step with the same changes.
    using RowForm = SearchTexts::RowForm;
    // Gives the group a form; before the first step.
    void setRowForm(std::size_t group, RowForm form);

    // The rowids, ascending, of the rows whose kept bytes in the group satisfy `matches`, the
    // index completed and brought up to date first. Nullopt as for candidates().
    std::optional<std::vector<std::int64_t>> rowsWhere(std::size_t group,
                                                       const std::function<bool(std::string_view kept)>& matches);

    // Bytes held by what was read (the rows kept apart counted roughly).
    std::size_t memoryBytes() const;

    // Forgets everything read, freeing its memory; the next step or search starts again.
    void clear();

private:
    void noteRowChange(const char* table, std::int64_t rowid);
    // Starts again when another connection or a schema change may have changed the table.
    void checkOutsideChanges();
    bool beginBuild();
    // Completes the index and reads again the rows changed since; false when it cannot.
    bool bringUpToDate();
    bool readDirtyRows();
    bool readRowTexts(std::int64_t rowid, std::optional<std::vector<std::string>>& columns);
    QString columnListSql() const;

    Database& database_;
    QString tableName_;
    QByteArray tableNameUtf8_;
    std::vector<std::vector<int>> groupOrdinals_;
    int listenerId_ = 0;

    bool started_ = false;
    bool complete_ = false;
    bool failed_ = false;
    std::int64_t dataVersion_ = -1;
    std::int64_t schemaVersion_ = -1;
    QStringList groupColumns_;     // SQL of each column read, each once
    std::vector<int> selectedAt_;  // where each group's columns are among them, group after group
    std::int64_t readUpTo_ = 0;    // the highest rowid read by the build so far

    SearchTexts texts_;
    std::set<std::int64_t> dirty_;
};

}  // namespace qarn
