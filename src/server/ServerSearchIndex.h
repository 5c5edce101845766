#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace qarn {

class PgConnection;
class SearchTexts;
struct ChangeSet;

// The patients' texts the fuzzy searches look in (the groups of PatientSearchGroup), read from the
// clinic server into memory and keyed by the rows' ids. The build reads the table in batches on a
// thread of its own, over a connection of its own, so the windows go on meanwhile; from the change
// number taken before it began, it then catches up with the change feed, and keeps in step with
// it: rows any workstation wrote are read again, deleted ones dropped.
class ServerSearchIndex {
public:
    // Catches up through `connection` (the store's), which must outlive this object.
    explicit ServerSearchIndex(PgConnection& connection);
    // Stops a build that still runs and waits for its thread (at most one batch).
    ~ServerSearchIndex();
    ServerSearchIndex(const ServerSearchIndex&) = delete;
    ServerSearchIndex& operator=(const ServerSearchIndex&) = delete;

    // Starts the build when none runs and takes it over once done. True when nothing is left to do:
    // built, or the build failed (then the searches go to the server, and the next call tries again).
    bool prepare();
    bool ready() const { return texts_ != nullptr; }

    // Takes in the changes the store read after change number `since`.
    void takeChanges(const ChangeSet& changes, std::int64_t since);

    // The ids, ascending, of the patients whose texts in the group contain the text, after catching
    // up with the change feed. Nullopt when the index cannot answer: not built yet, or the server
    // cannot be read.
    std::optional<std::vector<std::int64_t>> find(std::size_t group, const QString& text);
    // The ids, ascending, of the patients whose kept bytes in the group satisfy `matches`, after
    // catching up; nullopt as for find().
    std::optional<std::vector<std::int64_t>> rowsWhere(std::size_t group,
                                                       const std::function<bool(std::string_view kept)>& matches);

private:
    struct Build;
    bool catchUp();
    // Reads again the patients the changes name; false when the server cannot be read.
    bool apply(const ChangeSet& changes);
    // Drops the texts when so many rows were kept apart that a fresh build is quicker.
    void dropWhenOvergrown();

    PgConnection& connection_;
    std::unique_ptr<Build> build_;
    std::unique_ptr<SearchTexts> texts_;
    std::int64_t seen_ = 0;
};

// Fills the patients' search texts from the server, batch after batch in id order, until `stop`
// says so; the change number to catch up from, taken before the first row was read, goes to
// `from`. False with the server's text in the connection's lastError() when it cannot.
bool readPatientSearchTexts(PgConnection& connection, SearchTexts& texts, std::int64_t& from,
                            const std::function<bool()>& stop = {});
// The search texts as the patients' groups keep them, forms given, empty.
std::unique_ptr<SearchTexts> makePatientSearchTexts();

}  // namespace qarn
