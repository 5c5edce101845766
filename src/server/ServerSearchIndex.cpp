#include "server/ServerSearchIndex.h"

#include "datastore/SearchTexts.h"
#include "datastore/YieldingWorker.h"
#include "records/PatientSearchGroups.h"
#include "records/PinyinNameSearch.h"
#include "server/ChangeFeed.h"
#include "server/PgConnection.h"

#include <QDebug>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

namespace qarn {

namespace {

// Rows per statement of the build: large enough that the round trips do not count, small enough
// that a stop is heard soon.
constexpr int buildBatchRows = 20000;

// The columns each row gives, group after group: telephone and name, the case-record number, the name.
constexpr char searchColumns[] = "id, phone, name, medical_record_id";

void addRows(SearchTexts& texts, const PgResult& result) {
    std::string_view columns[4];
    for (int row = 0; row < result.rows(); ++row) {
        columns[0] = result.bytes(row, 1);
        columns[1] = result.bytes(row, 2);
        columns[2] = result.bytes(row, 3);
        columns[3] = columns[1];
        texts.addRow(result.number(row, 0), columns);
    }
}

}  // namespace

std::unique_ptr<SearchTexts> makePatientSearchTexts() {
    auto texts = std::make_unique<SearchTexts>(std::vector<std::size_t>{2, 1, 1});
    texts->setRowForm(NamePinyinGroup, pinyinRowForm());
    return texts;
}

bool readPatientSearchTexts(PgConnection& connection, SearchTexts& texts, std::int64_t& from,
                            const std::function<bool()>& stop) {
    // Whatever is committed up to this number is in the rows read after it; what comes later, or
    // changes a row once the batches have passed it, the catch-up reads.
    const std::optional<std::int64_t> latest = latestChange(connection);
    if (!latest) return false;
    from = *latest;
    // The planner's estimate is enough to make room at once.
    const PgResult estimate =
        connection.exec("SELECT reltuples::bigint FROM pg_class WHERE oid = 'patient_info'::regclass");
    if (estimate.ok() && estimate.rows() == 1 && estimate.number(0, 0) > 0)
        texts.expectRows(static_cast<std::size_t>(estimate.number(0, 0)));
    const QByteArray sql = QByteArray("SELECT ") + searchColumns +
                           " FROM patient_info WHERE id > $1 ORDER BY id LIMIT " + QByteArray::number(buildBatchRows);
    std::int64_t after = 0;
    for (;;) {
        if (stop && stop()) return false;
        const PgResult batch = connection.exec(sql.constData(), PgParams().add(after));
        if (!batch.ok()) return false;
        addRows(texts, batch);
        if (!texts.endRows()) return false;
        if (batch.rows() < buildBatchRows) return true;
        after = batch.number(batch.rows() - 1, 0);
    }
}

struct ServerSearchIndex::Build {
    std::unique_ptr<PgConnection> connection;
    std::unique_ptr<SearchTexts> texts = makePatientSearchTexts();
    std::int64_t from = 0;
    bool built = false;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::thread thread;

    void run() {
        YieldingWorker::lowerThisThreadsPriority();
        built =
            connection->isOpen() && readPatientSearchTexts(*connection, *texts, from, [this] { return stop.load(); });
        if (!built && !stop)
            qWarning().noquote() << "patient search index: cannot read the server -" << connection->lastError();
        done = true;
    }
};

ServerSearchIndex::ServerSearchIndex(PgConnection& connection) : connection_(connection) {}

ServerSearchIndex::~ServerSearchIndex() {
    if (!build_) return;
    build_->stop = true;
    build_->thread.join();
}

bool ServerSearchIndex::prepare() {
    if (texts_) return true;
    if (!build_) {
        build_ = std::make_unique<Build>();
        build_->connection = connection_.duplicate();
        Build* build = build_.get();
        build_->thread = std::thread([build] { build->run(); });
        return false;
    }
    if (!build_->done) return false;
    build_->thread.join();
    const std::unique_ptr<Build> build = std::move(build_);
    if (!build->built) return true;
    texts_ = std::move(build->texts);
    seen_ = build->from;
    if (catchUp()) dropWhenOvergrown();
    return true;
}

void ServerSearchIndex::dropWhenOvergrown() {
    // The searches go to the server until the next build is done.
    if (texts_ && texts_->overgrown()) texts_.reset();
}

bool ServerSearchIndex::apply(const ChangeSet& changes) {
    const QString table = QStringLiteral("patient_info");
    std::set<std::int64_t> gone;
    if (const auto deleted = changes.deleted.find(table); deleted != changes.deleted.end())
        gone.insert(deleted->second.begin(), deleted->second.end());
    std::set<std::int64_t> written;
    if (const auto found = changes.written.find(table); found != changes.written.end())
        for (std::int64_t id : found->second)
            if (!gone.contains(id)) written.insert(id);
    // After a change of many rows (an import, say) a fresh build is quicker than reading them by id.
    if (texts_->tooManyApart(written.size() + gone.size())) return false;
    if (!written.empty()) {
        QStringList ids;
        for (std::int64_t id : written) ids << QString::number(id);
        const PgResult rows = connection_.exec(
            (QByteArray("SELECT ") + searchColumns + " FROM patient_info WHERE id = ANY($1::bigint[]) ORDER BY id")
                .constData(),
            PgParams().add(QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}')));
        if (!rows.ok()) return false;
        int row = 0;
        // In id order, so that new patients join the rows searched in one pass.
        for (std::int64_t id : written) {
            if (row < rows.rows() && rows.number(row, 0) == id) {
                const std::string name(rows.bytes(row, 2));
                texts_->putRow(id, std::vector<std::string>{std::string(rows.bytes(row, 1)), name,
                                                            std::string(rows.bytes(row, 3)), name});
                ++row;
            } else {
                // Deleted since the change was read.
                texts_->putRow(id, std::nullopt);
            }
        }
    }
    for (std::int64_t id : gone) texts_->putRow(id, std::nullopt);
    return true;
}

bool ServerSearchIndex::catchUp() {
    if (!texts_) return false;
    const std::optional<ChangeSet> changes = readChangesSince(connection_, seen_);
    if (!changes || !apply(*changes)) {
        // What the server holds now is unknown; the searches ask it until a fresh build is done.
        texts_.reset();
        return false;
    }
    seen_ = changes->lastChange;
    return true;
}

void ServerSearchIndex::takeChanges(const ChangeSet& changes, std::int64_t since) {
    if (!texts_) return;
    // Changes read from before this index's own last look hold nothing it would miss.
    if (since > seen_) {
        if (catchUp()) dropWhenOvergrown();
        return;
    }
    if (!apply(changes)) {
        texts_.reset();
        return;
    }
    seen_ = std::max(seen_, changes.lastChange);
    dropWhenOvergrown();
}

std::optional<std::vector<std::int64_t>> ServerSearchIndex::find(std::size_t group, const QString& text) {
    const QByteArray needle = text.toUtf8();
    if (!texts_ || needle.isEmpty() || needle.contains('\0') || !catchUp()) return std::nullopt;
    std::vector<std::int64_t> found =
        texts_->find(group, std::string_view(needle.constData(), static_cast<std::size_t>(needle.size())));
    dropWhenOvergrown();
    return found;
}

std::optional<std::vector<std::int64_t>> ServerSearchIndex::rowsWhere(
    std::size_t group, const std::function<bool(std::string_view kept)>& matches) {
    if (!texts_ || !catchUp()) return std::nullopt;
    std::vector<std::int64_t> found = texts_->rowsWhere(group, matches);
    dropWhenOvergrown();
    return found;
}

}  // namespace qarn
