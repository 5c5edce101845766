/*
 * Serves patients, cases, doctors, phrases and templates from the PostgreSQL server over one
 * connection, and turns failures into results that tell how a write ended. Lookups of patients,
 * cases and visits remember the row_version they saw; edits and deletions of patients and cases
 * pass a version back, so that a row changed on another workstation is noticed.
 * createMissingTables() must run before changes are followed, as it sets generation_ and
 * lastChange_ and starts the watcher. The watcher's signals lead to checkForOutsideChanges(),
 * which reads what came after lastChange_, feeds the search index and emits the matching signals
 * on events_.
 */
#include "server/PgRecordStore.h"

#include "datastore/TableCursor.h"
#include "records/CaseInfoText.h"
#include "records/RecordEvents.h"
#include "records/TemplateExchange.h"
#include "server/ChangeFeed.h"
#include "server/ServerSchema.h"
#include "server/PgConnection.h"
#include "server/PgStoreArchives.h"
#include "server/ReadFailure.h"
#include "server/ServerLists.h"
#include "server/ServerPatientSearch.h"
#include "server/ServerRecords.h"
#include "server/ServerSearchIndex.h"
#include "text/DateTexts.h"
#include "text/GbkText.h"
#include "text/PersonTexts.h"

#include <QDebug>

namespace qarn {

namespace {

template <typename T>
StoreResult<T> failure(PgConnection& connection) {
    return readFailure<T>(connection);
}

// Why a write failed, as far as the user must know it: a broken connection says whether anything
// was stored.
StoreFailure writeFailureKind(const PgConnection& connection) {
    // The loss describes the latest write transaction and stays until the next one starts, so this
    // is meant to be asked right after the write that failed.
    switch (connection.lastWriteLoss()) {
        case WriteLoss::NotStored:
            return StoreFailure::NotStored;
        case WriteLoss::Unknown:
            return StoreFailure::OutcomeUnknown;
        case WriteLoss::None:
            break;
    }
    return StoreFailure::Failed;
}

template <typename T>
StoreResult<T> writeFailure(PgConnection& connection) {
    return StoreResult<T>::failed(connection.lastError(), writeFailureKind(connection));
}

// How an optimistic edit or deletion that did not go through failed.
template <typename Stored>
StoreFailure missedKind(const EditResult<Stored>& result, const PgConnection& connection) {
    switch (result.outcome) {
        case EditOutcome::Conflict:
            return StoreFailure::ChangedElsewhere;
        case EditOutcome::Gone:
            return StoreFailure::DeletedElsewhere;
        default:
            return writeFailureKind(connection);
    }
}

// The rows' keys and texts as the list shows them.
PatientListRows listRows(const PgResult& result) {
    // Columns are read by position in the order of listColumns. rowids and rows grow together, so
    // the key at an index belongs to the texts at that index. A NULL gender is read as 0.
    PatientListRows rows;
    for (int row = 0; row < result.rows(); ++row) {
        rows.rowids.push_back(result.number(row, 0));
        rows.rows.push_back({result.text(row, 1), listedGenderText(static_cast<int>(result.number(row, 2))),
                             result.text(row, 3), result.text(row, 4), result.text(row, 5)});
    }
    return rows;
}

// listRows() depends on this order. The two exact searches in searchPatients() spell the same list
// out, so a change here must be made there too.
const char listColumns[] = "id, name, gender, phone, medical_record_id, full_section";

// The keys and record numbers of the cases a query lists; `sql` gives id and number, in order.
StoreResult<CaseQueryRows> caseRows(PgConnection& connection, const char* sql, const PgParams& params,
                                    const std::function<bool(const PgResult&, int)>& keep = {}) {
    const PgResult result = connection.exec(sql, params);
    if (!result.ok()) return failure<CaseQueryRows>(connection);
    CaseQueryRows rows;
    for (int row = 0; row < result.rows(); ++row) {
        // A rejected row leaves no gap in the two lists, but its number is not given to another:
        // of the numbers 1, 2 and 3 with the second rejected, recordNos holds 1 and 3.
        if (keep && !keep(result, row)) continue;
        rows.rowids.push_back(result.number(row, 0));
        rows.recordNos.push_back(static_cast<int>(result.number(row, 1)));
    }
    return rows;
}

}  // namespace

// The archives are built on the member connection_, since the parameter is empty after the move.
// Members are initialised in the order the class declares them, so connection_ has to be declared
// before archives_.
PgRecordStore::PgRecordStore(std::unique_ptr<PgConnection> connection, RecordEvents* events)
    : connection_(std::move(connection)), events_(events),
      archives_(std::make_unique<PgStoreArchives>(*connection_)) {}

PgRecordStore::~PgRecordStore() = default;

StoreStatus PgRecordStore::open() {
    if (!connection_->isOpen() && !connection_->reconnect()) return StoreStatus::failed(connection_->lastError());
    return StoreStatus::done();
}

StoreStatus PgRecordStore::createMissingTables() {
    const QString error = createServerSchema(*connection_);
    if (!error.isEmpty()) return StoreStatus::failed(error);
    // Everything read from here on is at least this fresh; the catch-up starts after it.
    const std::optional<QString> generation = storeGeneration(*connection_);
    const std::optional<std::int64_t> latest = latestChange(*connection_);
    // Both values must be known before either member is set, so a failure here leaves the old
    // position in force.
    if (!generation || !latest) return StoreStatus::failed(connection_->lastError());
    generation_ = *generation;
    lastChange_ = *latest;
    // Without a listener no watcher runs, and a second call keeps the first watcher. It gets a
    // session of its own from duplicate(), so it does not share the one that serves the reads and
    // writes.
    if (events_ && !watcher_) {
        watcher_ = std::make_unique<ChangeWatcher>(connection_->duplicate(), lastChange_);
        // The change set in the signal is ignored: the signal just wakes the store, which reads
        // from its own lastChange_. Changes it has already taken in are therefore not announced a
        // second time. The lambda captures this, and its link ends with the watcher that the store
        // owns.
        QObject::connect(watcher_.get(), &ChangeWatcher::changed, events_, [this](const ChangeSet&) {
            checkForOutsideChanges();
        });
        // Back after a lost connection: catch up, and notice a restore (which cuts every connection).
        QObject::connect(watcher_.get(), &ChangeWatcher::connectionChanged, events_, [this](bool connected) {
            if (connected) checkForOutsideChanges();
        });
    }
    return StoreStatus::done();
}

bool PgRecordStore::isOpen() const {
    return connection_->isOpen();
}

void PgRecordStore::close() {
    // The index was given this connection, so it is released before the connection closes. The
    // remembered versions stay.
    searchIndex_.reset();
    watcher_.reset();
    connection_->close();
}

// Runs at most two rounds. If the connection breaks in the first, the second reopens it and reads
// again; if it cannot be reopened, lastChange_ stays where it was and the next call picks up from
// there.
void PgRecordStore::checkForOutsideChanges() {
    // A connection the server ended shows only when used; then one new connection is tried at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!connection_->isOpen() && !connection_->reconnect()) return;
        tellSettledCommits();
        if (catchUp()) {
            // Windows that could not read during the break, or kept what they showed, read again.
            if (connection_->takeReconnected()) announceEverything();
            return;
        }
        // Still open means the reading failed for another reason, which a new connection would not
        // change.
        if (connection_->isOpen()) return;
    }
}

// Returns false when something could not be read, with generation_ and lastChange_ untouched, so
// the same changes are asked for again next time.
bool PgRecordStore::catchUp() {
    const std::optional<QString> generation = storeGeneration(*connection_);
    if (!generation) return false;
    // Compared before any change is read, because the change numbers of a replaced database have
    // no relation to lastChange_.
    if (*generation != generation_) return startAfresh(*generation);
    const std::optional<ChangeSet> changes = readChangesSince(*connection_, lastChange_);
    if (!changes) return false;
    if (changes->empty()) return true;
    // The index gets the old position together with the changes, so this has to come before
    // lastChange_ moves.
    if (searchIndex_) searchIndex_->takeChanges(*changes, lastChange_);
    // Moved before the announcement, so that a listener which causes another check does not
    // receive these changes again.
    lastChange_ = changes->lastChange;
    announce(*changes);
    return true;
}

bool PgRecordStore::startAfresh(const QString& generation) {
    // Read first: if it fails, generation_ keeps the old value and the next check starts over.
    const std::optional<std::int64_t> latest = latestChange(*connection_);
    if (!latest) return false;
    qWarning().noquote() << "the records on the server were replaced (database" << generation_ << "->" << generation
                         << "); reading everything again";
    generation_ = generation;
    lastChange_ = *latest;
    // Versions read before belong to other rows; an edit window's version stays, so that its save
    // is checked against the restored record.
    patientVersions_.clear();
    caseVersions_.clear();
    // An index in use is replaced by a new one and prepared again, since its rows came from the
    // replaced records. One not yet asked for stays absent.
    if (searchIndex_) {
        searchIndex_ = std::make_unique<ServerSearchIndex>(*connection_);
        searchIndex_->prepare();
    }
    if (watcher_) watcher_->restartFrom(lastChange_);
    // Everything is announced just below, so the reconnection mark is taken off here; otherwise
    // checkForOutsideChanges() would announce everything twice.
    connection_->takeReconnected();
    announceEverything();
    return true;
}

// Tells a row that does not exist from a server that went away, since the finders give an empty
// optional for both. It speaks of the latest statement, so nothing else may run on the connection
// in between.
bool PgRecordStore::lostServer() {
    // Only a failed statement asks the server again; a read that found nothing costs no second trip.
    return connection_->lastStatementFailed() && readFailureKind(*connection_) == StoreFailure::Unreachable;
}

void PgRecordStore::announceEverything() {
    if (!events_) return;
    Q_EMIT events_->patientsChanged();
    Q_EMIT events_->casesChanged();
    Q_EMIT events_->doctorsChanged();
    Q_EMIT events_->phrasesChanged();
    Q_EMIT events_->templatesChanged();
}

void PgRecordStore::tellSettledCommits() {
    for (const bool stored : connection_->settleUnknownCommits())
        if (events_) Q_EMIT events_->unknownSaveSettled(stored);
}

// Turns table names into at most one signal per kind of record. Phrases are spread over several
// tables, so they are found by the ending of the name; two phrase tables written and a third with
// deletions still give one phrasesChanged.
void PgRecordStore::announce(const ChangeSet& changes) {
    if (!events_) return;
    bool phrases = false;
    const auto touchedPhrases = [&](const std::map<QString, std::vector<std::int64_t>>& tables) {
        for (const auto& entry : tables)
            if (entry.first.endsWith(QLatin1String("_phrases"))) phrases = true;
    };
    touchedPhrases(changes.written);
    touchedPhrases(changes.deleted);
    if (changes.touches(QStringLiteral("patient_info"))) Q_EMIT events_->patientsChanged();
    if (changes.touches(QStringLiteral("cases"))) Q_EMIT events_->casesChanged();
    if (changes.touches(QStringLiteral("doctors"))) Q_EMIT events_->doctorsChanged();
    if (phrases) Q_EMIT events_->phrasesChanged();
    if (changes.touches(QStringLiteral("case_templates"))) Q_EMIT events_->templatesChanged();
}

// Starts nothing and never calls the callback.
void PgRecordStore::startBackgroundCheck(QObject*, std::function<void(const QString&)>) {}

QString PgRecordStore::refusalOfOutsideFile(const QString& fileName) {
    return QStringLiteral("%1 is a local data file; the clinic server restores only its own archives").arg(fileName);
}

StoreArchives* PgRecordStore::ownArchives() {
    return archives_.get();
}

StoreResult<std::int64_t> PgRecordStore::patientCount() {
    return server::rowCount(*connection_, QStringLiteral("patient_info"));
}

QString PgRecordStore::editConflictText() {
    return QStringLiteral("the record was changed or deleted on another workstation");
}

// Also drops the versions of open edit windows, which startAfresh() keeps. Unless the row is read
// again first, a save after this is checked against the version the row has at that moment, not
// the one the window was opened with.
void PgRecordStore::forgetReadVersions() {
    patientVersions_.clear();
    caseVersions_.clear();
    editedPatients_.clear();
    editedCases_.clear();
}

template <typename Key>
std::int64_t PgRecordStore::editedVersion(std::map<Key, std::int64_t>& edited, const Key& editedKey,
                                          std::map<RecordKey, std::int64_t>& versions, RecordKey key,
                                          const char* table) {
    // The version an edit window opened with wins over later reads. If the window read version 4
    // and a list has since read version 5, the save is checked against 4 and counts as a conflict;
    // with 5 it would overwrite a change the user never saw.
    const auto opened = edited.find(editedKey);
    if (opened != edited.end()) return opened->second;
    return readVersion(versions, key, table);
}

std::int64_t PgRecordStore::readVersion(std::map<RecordKey, std::int64_t>& versions, RecordKey key,
                                        const char* table) {
    const auto known = versions.find(key);
    if (known != versions.end()) return known->second;
    // Never read here: the edit is checked against the row as it is now.
    const PgResult result = connection_->exec(
        (QByteArray("SELECT row_version FROM ") + table + " WHERE id = $1").constData(), PgParams().add(key));
    // A missing row or a failed statement gives 0, and the edit that follows decides what to
    // report.
    return result.ok() && result.rows() == 1 ? result.number(0, 0) : 0;
}

// --- Patients

StoreResult<PatientListRows> PgRecordStore::nextPatientPage(int& next) {
    // next is the 1-based position of the page's first row, and values below 1 count as 1. With
    // next = 41 the query skips 40 rows; if 20 come back, next becomes 61. Past the end no rows
    // come and next stays at that position; on failure it is not touched.
    const int first = std::max(next, 1);
    const PgResult result = connection_->exec(
        (QByteArray("SELECT ") + listColumns + " FROM patient_info ORDER BY id OFFSET $1 LIMIT $2").constData(),
        PgParams().add(first - 1).add(patientPageSize));
    if (!result.ok()) return failure<PatientListRows>(*connection_);
    next = first + result.rows();
    return listRows(result);
}

StoreResult<PatientListRows> PgRecordStore::searchPatients(const QString& text, PatientSearchMode mode) {
    // The index may still be null here, as it is created by prepareFuzzySearchStep() and dropped
    // by releaseFuzzySearch().
    if (mode != PatientSearchMode::Exact)
        return server::fuzzySearchPatients(*connection_, searchIndex_.get(), text, mode);
    // The length decides what the text is compared with: above longestPhoneSearchBytes it is taken
    // as a medical record id, otherwise as a phone number. It is counted in GBK bytes, where a
    // Chinese character takes two. If several rows match, the one with the lowest id is shown.
    const char* sql = gbkByteLength(text) > longestPhoneSearchBytes
                          ? "SELECT id, name, gender, phone, medical_record_id, full_section FROM patient_info "
                            "WHERE medical_record_id = $1 ORDER BY id LIMIT 1"
                          : "SELECT id, name, gender, phone, medical_record_id, full_section FROM patient_info "
                            "WHERE phone = $1 ORDER BY id LIMIT 1";
    const PgResult result = connection_->exec(sql, PgParams().add(text));
    if (!result.ok()) return failure<PatientListRows>(*connection_);
    return listRows(result);
}

PatientRowReader PgRecordStore::patientRowReader() {
    // The returned reader keeps a plain pointer to the connection, so it must not be used after
    // the store is gone. It gives nullopt both for a missing row and for a failed statement, and
    // it records no version.
    PgConnection* connection = connection_.get();
    return [connection](std::int64_t key) -> std::optional<PatientRow> {
        const PgResult result = connection->exec(
            (QByteArray("SELECT ") + listColumns + " FROM patient_info WHERE id = $1").constData(),
            PgParams().add(key));
        if (!result.ok() || result.rows() == 0) return std::nullopt;
        return listRows(result).rows.front();
    };
}

// A closed connection answers true as well, so the caller does not go on stepping for an index
// that cannot be read. The argument is ignored.
bool PgRecordStore::prepareFuzzySearchStep(int) {
    // The index is read on a thread of its own; a step only looks whether it is done.
    if (!connection_->isOpen()) return true;
    if (!searchIndex_) searchIndex_ = std::make_unique<ServerSearchIndex>(*connection_);
    return searchIndex_->prepare();
}

void PgRecordStore::releaseFuzzySearch() {
    searchIndex_.reset();
}

StoreResult<Patient> PgRecordStore::findPatient(const QString& medicalRecordId) {
    const std::optional<StoredPatient> found = server::findPatient(*connection_, medicalRecordId);
    if (!found) {
        if (lostServer()) return failure<Patient>(*connection_);
        return StoreResult<Patient>::failed(QStringLiteral("no patient %1").arg(medicalRecordId));
    }
    patientVersions_[found->stamp.id] = found->stamp.rowVersion;
    return found->patient;
}

StoreResult<std::optional<QString>> PgRecordStore::findExistingPatient(const QString& name, const QString& phone,
                                                                       const QString& idCardNo) {
    // The name must match together with the phone or the ID card number; neither number is enough
    // alone. The row with the lowest id wins. An empty optional means nobody matched, which is not
    // a failure.
    const PgResult result = connection_->exec(
        "SELECT medical_record_id FROM patient_info WHERE (name = $1 AND phone = $2) OR (name = $1 AND "
        "id_card_no = $3) ORDER BY id LIMIT 1",
        PgParams().add(name).add(phone).add(idCardNo));
    if (!result.ok()) return failure<std::optional<QString>>(*connection_);
    if (result.rows() == 0) return std::optional<QString>();
    return std::optional<QString>(result.text(0, 0));
}

StoreResult<bool> PgRecordStore::medicalRecordIdExists(const QString& medicalRecordId) {
    const PgResult result = connection_->exec(
        "SELECT EXISTS (SELECT 1 FROM patient_info WHERE medical_record_id = $1)", PgParams().add(medicalRecordId));
    if (!result.ok()) return failure<bool>(*connection_);
    return result.text(0, 0) == QLatin1String("t");
}

SaveResult PgRecordStore::addPatientWithFirstCase(const Patient& patient, const CaseRecord& firstCase) {
    Patient storedPatient = patient;
    CaseRecord storedCase = firstCase;
    if (server::addPatientWithFirstCase(*connection_, storedPatient, storedCase)) return announced(SaveResult{});
    return {SaveFailure::PatientWrite, false, connection_->lastError(), writeFailureKind(*connection_)};
}

SaveResult PgRecordStore::addCaseToExistingPatient(const CaseRecord& record, bool) {
    // Every write on the server is a transaction of its own.
    if (server::addCase(*connection_, record)) return announced(SaveResult{});
    return {SaveFailure::CaseWrite, false, connection_->lastError(), writeFailureKind(*connection_)};
}

// Finds the row's key by medical record id, then saves with the version the edit window read. The
// lookup runs outside the write, so a row that vanishes in between is left to the edit to report.
PatientUpdateResult PgRecordStore::updatePatient(const QString& medicalRecordId, const Patient& patient) {
    const PgResult found =
        connection_->exec("SELECT id FROM patient_info WHERE medical_record_id = $1", PgParams().add(medicalRecordId));
    // The lookup writes nothing, so its failure can be reported as not stored.
    if (!found.ok()) return {PatientUpdate::Failed, connection_->lastError(), StoreFailure::NotStored};
    if (found.rows() == 0) {
        // Read for editing, then deleted by another workstation.
        if (editedPatients_.count(medicalRecordId))
            return {PatientUpdate::Failed, editConflictText(), StoreFailure::DeletedElsewhere};
        return {PatientUpdate::NotFound, {}, StoreFailure::NotFound};
    }
    const RecordKey key = found.number(0, 0);
    const RowStamp read{key, editedVersion(editedPatients_, medicalRecordId, patientVersions_, key, "patient_info")};
    const EditResult<StoredPatient> result = server::editPatient(*connection_, read, patient);
    if (result.outcome == EditOutcome::Done) {
        if (result.fresh) patientVersions_[key] = result.fresh->stamp.rowVersion;
        // Forgotten after a successful save alone. After a conflict the old version stays, so
        // saving again meets the same conflict until the record is reopened for editing.
        editedPatients_.erase(medicalRecordId);
        return announced(PatientUpdateResult{PatientUpdate::Done, {}, StoreFailure::Failed});
    }
    const StoreFailure kind = missedKind(result, *connection_);
    qWarning().noquote() << "patient" << medicalRecordId << "not saved:"
                         << (result.outcome == EditOutcome::Failed ? result.error : editConflictText());
    return {PatientUpdate::Failed, result.outcome == EditOutcome::Failed ? result.error : editConflictText(), kind};
}

// Sets the age without a version check, so the last writer wins. The chain stops at the first
// failure, and leaving the function without a commit makes the transaction roll back. An unknown
// record id changes no row and still counts as done.
StoreStatus PgRecordStore::writePatientAge(const QString& medicalRecordId, int age) {
    PgWriteTransaction transaction(*connection_);
    if (!transaction.started() ||
        !connection_->run("UPDATE patient_info SET age = $1 WHERE medical_record_id = $2",
                          PgParams().add(age).add(medicalRecordId)) ||
        !transaction.commit()) {
        return StoreStatus::failed(connection_->lastError(), writeFailureKind(*connection_));
    }
    return announced(StoreStatus::done());
}

DeletionResult PgRecordStore::deletePatientWithCases(const QString& medicalRecordId) {
    const PgResult found =
        connection_->exec("SELECT id FROM patient_info WHERE medical_record_id = $1", PgParams().add(medicalRecordId));
    if (!found.ok())
        return {DeletionFailure::Patient, connection_->lastError(), StoreFailure::NotStored};
    if (found.rows() == 0) return {DeletionFailure::Patient, QStringLiteral("no patient"), StoreFailure::DeletedElsewhere};
    const RecordKey key = found.number(0, 0);
    // A deletion goes by the versions of ordinary reads; the version held for an edit window plays
    // no part.
    const RowStamp read{key, readVersion(patientVersions_, key, "patient_info")};
    const EditResult<StoredPatient> result = server::deletePatientWithCases(*connection_, read);
    if (result.outcome == EditOutcome::Done) {
        patientVersions_.erase(key);
        return announced(DeletionResult{});
    }
    return {DeletionFailure::Patient, result.outcome == EditOutcome::Failed ? result.error : editConflictText(),
            missedKind(result, *connection_)};
}

// --- Cases

StoreResult<QList<PatientVisit>> PgRecordStore::patientVisits(const QString& medicalRecordId) {
    // The subquery numbers a case by counting the cases with an id up to its own, over all
    // patients. With ids 3, 7 and 9 in the table, case 9 gets number 3, even as this patient's
    // first visit. row_number() in the case queries below gives the same numbers.
    const PgResult result = connection_->exec(
        "SELECT c.id, c.visit_date, c.row_version, (SELECT count(*) FROM cases x WHERE x.id <= c.id) FROM cases c "
        "WHERE c.medical_record_id = $1 ORDER BY c.id",
        PgParams().add(medicalRecordId));
    if (!result.ok()) return failure<QList<PatientVisit>>(*connection_);
    QList<PatientVisit> visits;
    for (int row = 0; row < result.rows(); ++row) {
        // Remembered so that deleting a visit from this list is checked against the version the
        // list was made from.
        caseVersions_[result.number(row, 0)] = result.number(row, 2);
        visits.append({result.number(row, 0), static_cast<int>(result.number(row, 3)), result.text(row, 1)});
    }
    return visits;
}

StoreResult<QList<CaseRecord>> PgRecordStore::patientCases(const QString& medicalRecordId) {
    const auto cases = server::patientCases(*connection_, medicalRecordId);
    if (!cases) return failure<QList<CaseRecord>>(*connection_);
    QList<CaseRecord> records;
    for (const StoredCase& stored : *cases) {
        caseVersions_[stored.stamp.id] = stored.stamp.rowVersion;
        records.append(stored.record);
    }
    return records;
}

StoreResult<CaseRecord> PgRecordStore::findCase(RecordKey key) {
    const std::optional<StoredCase> found = server::caseById(*connection_, key);
    if (!found) {
        if (lostServer()) return failure<CaseRecord>(*connection_);
        return StoreResult<CaseRecord>::failed(QStringLiteral("no case %1").arg(key));
    }
    caseVersions_[key] = found->stamp.rowVersion;
    return found->record;
}

StoreResult<QString> PgRecordStore::caseInfoText(const QString& clinicShortName, const QString& medicalRecordId,
                                                 RecordKey caseKey) {
    const std::optional<StoredPatient> patient = server::findPatient(*connection_, medicalRecordId);
    if (!patient) {
        if (lostServer()) return failure<QString>(*connection_);
        return StoreResult<QString>::failed(QStringLiteral("no patient ") + medicalRecordId, StoreFailure::NotFound);
    }
    const std::optional<StoredCase> visit = server::caseById(*connection_, caseKey);
    // A case that does not exist is allowed: the text is then composed without a visit and with an
    // empty age. A lost server is a failure, or the text would silently lack its visit.
    if (!visit && lostServer()) return failure<QString>(*connection_);
    // The server keeps every age as a number (a missing one as 0).
    return composeCaseInfoText(clinicShortName, patient->patient, QString::number(patient->patient.age),
                               visit ? std::optional<CaseRecord>(visit->record) : std::nullopt,
                               visit ? QString::number(visit->record.age) : QString());
}

StoreResult<Patient> PgRecordStore::findPatientForEditing(const QString& medicalRecordId) {
    const std::optional<StoredPatient> found = server::findPatient(*connection_, medicalRecordId);
    if (!found) {
        if (lostServer()) return failure<Patient>(*connection_);
        return StoreResult<Patient>::failed(QStringLiteral("no patient %1").arg(medicalRecordId), StoreFailure::NotFound);
    }
    // Kept apart from patientVersions_, so ordinary reads do not move it. Opening the same patient
    // again replaces it with the version read then.
    editedPatients_[medicalRecordId] = found->stamp.rowVersion;
    return found->patient;
}

StoreResult<CaseRecord> PgRecordStore::findCaseForEditing(RecordKey key) {
    const std::optional<StoredCase> found = server::caseById(*connection_, key);
    if (!found) {
        if (lostServer()) return failure<CaseRecord>(*connection_);
        return StoreResult<CaseRecord>::failed(QStringLiteral("no case %1").arg(key), StoreFailure::NotFound);
    }
    editedCases_[key] = found->stamp.rowVersion;
    return found->record;
}

// The last added case is the one with the highest id, whatever its visit date. It is read in a
// second statement; if the case is deleted in between, the answer is a failure and not an empty
// optional.
StoreResult<std::optional<CaseRecord>> PgRecordStore::lastAddedCase(const QString& medicalRecordId) {
    const PgResult result = connection_->exec(
        "SELECT id FROM cases WHERE medical_record_id = $1 ORDER BY id DESC LIMIT 1", PgParams().add(medicalRecordId));
    if (!result.ok()) return failure<std::optional<CaseRecord>>(*connection_);
    if (result.rows() == 0) return std::optional<CaseRecord>();
    const StoreResult<CaseRecord> found = findCase(result.number(0, 0));
    if (!found) return StoreResult<std::optional<CaseRecord>>::failed(found.error(), found.failureKind());
    return std::optional<CaseRecord>(*found);
}

StoreResult<RecordKey> PgRecordStore::addCase(const CaseRecord& record) {
    const std::optional<RowStamp> stamp = server::addCase(*connection_, record);
    if (!stamp) return writeFailure<RecordKey>(*connection_);
    // The new row's version is known at once, so editing or deleting it needs no extra read.
    caseVersions_[stamp->id] = stamp->rowVersion;
    return announced(StoreResult<RecordKey>(stamp->id));
}

StoreStatus PgRecordStore::editCase(RecordKey key, const CaseRecord& record) {
    const RowStamp read{key, editedVersion(editedCases_, key, caseVersions_, key, "cases")};
    const EditResult<StoredCase> result = server::editCase(*connection_, read, record);
    if (result.outcome == EditOutcome::Done) {
        if (result.fresh) caseVersions_[key] = result.fresh->stamp.rowVersion;
        editedCases_.erase(key);
        return announced(StoreStatus::done());
    }
    const QString error = result.outcome == EditOutcome::Failed ? result.error : editConflictText();
    qWarning().noquote() << "case" << key << "not saved:" << error;
    return StoreStatus::failed(error, missedKind(result, *connection_));
}

StoreStatus PgRecordStore::deleteCase(RecordKey key) {
    const RowStamp read{key, readVersion(caseVersions_, key, "cases")};
    const EditResult<StoredCase> result = server::deleteCase(*connection_, read);
    if (result.outcome == EditOutcome::Done) {
        caseVersions_.erase(key);
        return announced(StoreStatus::done());
    }
    const QString error = result.outcome == EditOutcome::Failed ? result.error : editConflictText();
    qWarning().noquote() << "case" << key << "not deleted:" << error;
    return StoreStatus::failed(error, missedKind(result, *connection_));
}

StoreResult<std::int64_t> PgRecordStore::countCasesOf(const QString& medicalRecordId) {
    const PgResult result =
        connection_->exec("SELECT count(*) FROM cases WHERE medical_record_id = $1", PgParams().add(medicalRecordId));
    if (!result.ok()) return failure<std::int64_t>(*connection_);
    return result.number(0, 0);
}

StoreResult<CaseQueryRows> PgRecordStore::casesWithVisitPrefix(const QString& prefix) {
    // The inner query numbers the cases before the filter applies, so the number is the position
    // in the whole table: with ids 4, 8 and 15 and just the last one matching, it gets 3.
    // Comparing with left() takes % and _ in the prefix literally. An empty prefix matches every
    // case that has a visit date.
    return caseRows(*connection_,
                    "SELECT id, number FROM (SELECT id, visit_date, row_number() OVER (ORDER BY id) AS number "
                    "FROM cases) numbered WHERE left(visit_date, length($1)) = $1 ORDER BY id",
                    PgParams().add(prefix));
}

// The query narrows by text and the filter at the end decides. The lower bound is the bare day,
// which sorts before its times, and the upper one ends in 99:99:99, so a visit at 14:30:00 on the
// last day still falls below it. Texts of another form pass the query whatever they say.
StoreResult<CaseQueryRows> PgRecordStore::casesVisitedBetween(const QDate& first, const QDate& last) {
    // An invalid or reversed range gives an empty list and not a failure.
    if (!first.isValid() || !last.isValid() || first > last) return CaseQueryRows{};
    // Visit times of the stored form compare as their days do; every other form is read the way
    // the date texts read it.
    return caseRows(
        *connection_,
        "SELECT id, number, visit_date FROM (SELECT id, visit_date, row_number() OVER (ORDER BY id) AS number "
        "FROM cases) numbered WHERE visit_date BETWEEN $1 AND $2 OR visit_date !~ "
        "'^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$' ORDER BY id",
        PgParams()
            .add(first.toString(QStringLiteral("yyyy-MM-dd")))
            .add(last.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 99:99:99")),
        [&first, &last](const PgResult& result, int row) {
            // Applied to each row the query returns, so a text that cannot be read as a date and
            // time is left out.
            const std::optional<QDateTime> visit = readDateTimeText(result.text(row, 2));
            return visit && visit->date() >= first && visit->date() <= last;
        });
}

CaseQueryRowReader PgRecordStore::caseQueryRowReader() {
    PgConnection* connection = connection_.get();
    return [connection](const std::vector<std::int64_t>& keys) {
        // The answers line up with keys: an entry stays empty when its case is missing, and all
        // stay empty when the statement fails.
        std::vector<std::optional<CaseQueryRow>> rows(keys.size());
        QStringList keyTexts;
        // The keys travel as one text parameter, for example 3,7, which the query splits and casts
        // to a bigint array. LIMIT 1 in the join takes one patient per case, so a case is not
        // listed twice when several patients share the record id; a case without a patient keeps
        // an empty name and phone.
        for (std::int64_t key : keys) keyTexts << QString::number(key);
        const PgResult result = connection->exec(
            "SELECT c.id, coalesce(p.name, ''), c.visit_date, c.diagnosis, coalesce(p.phone, ''), "
            "c.medical_record_id FROM cases c LEFT JOIN LATERAL (SELECT name, phone FROM patient_info "
            "WHERE medical_record_id = c.medical_record_id ORDER BY id LIMIT 1) p ON true "
            "WHERE c.id = ANY (string_to_array($1, ',')::bigint[])",
            PgParams().add(keyTexts.join(QLatin1Char(','))));
        if (!result.ok()) return rows;
        // The query promises no order, so the rows are found again by id. A key given twice gets
        // the row twice.
        std::map<std::int64_t, int> found;
        for (int row = 0; row < result.rows(); ++row) found[result.number(row, 0)] = row;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const auto hit = found.find(keys[i]);
            if (hit == found.end()) continue;
            const int row = hit->second;
            rows[i] = CaseQueryRow{result.text(row, 1), dateTimeText(result.text(row, 2)), result.text(row, 3),
                                   result.text(row, 4), result.text(row, 5)};
        }
        return rows;
    };
}

StoreResult<RecordCounts> PgRecordStore::countRecords() {
    // One statement, so the three counts come from the same moment and fit each other.
    const PgResult result = connection_->exec(
        "SELECT (SELECT count(*) FROM patient_info), (SELECT count(*) FROM patient_info WHERE gender = 0), "
        "(SELECT count(*) FROM cases)");
    if (!result.ok()) return failure<RecordCounts>(*connection_);
    return RecordCounts{result.number(0, 0), result.number(0, 1), result.number(0, 2)};
}

// --- Doctors

StoreResult<std::vector<DoctorRow>> PgRecordStore::doctorRows() {
    const auto rows = server::doctorRows(*connection_);
    if (!rows) return StoreResult<std::vector<DoctorRow>>::failed(rows.error(), rows.failureKind());
    std::vector<DoctorRow> doctors;
    for (const auto& [key, columns] : *rows) doctors.push_back({key, columns});
    return doctors;
}

StoreResult<QStringList> PgRecordStore::doctorNames() {
    const auto rows = server::doctorRows(*connection_);
    if (!rows) return StoreResult<QStringList>::failed(rows.error(), rows.failureKind());
    QStringList names;
    for (const auto& row : *rows) names << row.second.value(0);
    return names;
}

StoreResult<int> PgRecordStore::doctorCount() {
    const auto count = server::rowCount(*connection_, QStringLiteral("doctors"));
    if (!count) return StoreResult<int>::failed(count.error(), count.failureKind());
    return static_cast<int>(*count);
}

StoreResult<bool> PgRecordStore::employeeNumberExists(const QString& employeeId) {
    return server::employeeNumberExists(*connection_, employeeId);
}

StoreResult<RecordKey> PgRecordStore::addDoctor(const DoctorFields& doctor) {
    return announced(server::addDoctor(*connection_, doctor));
}

StoreStatus PgRecordStore::deleteDoctor(RecordKey key) {
    // Deleted by key alone; no remembered version is passed, unlike for patients and cases.
    return announced(server::deleteRow(*connection_, QStringLiteral("doctors"), key));
}

// --- Quick phrases

StoreResult<QStringList> PgRecordStore::phrasesOf(int category, int location) {
    return server::phrasesOf(*connection_, category, location);
}

StoreResult<std::vector<PhraseRow>> PgRecordStore::phraseRows(int category) {
    return server::phraseRows(*connection_, category);
}

StoreResult<RecordKey> PgRecordStore::addPhrase(int category, int location, const QString& text) {
    return announced(server::addPhrase(*connection_, category, location, text));
}

StoreStatus PgRecordStore::deletePhrase(int category, RecordKey key) {
    // The category decides the table, so a key means nothing without it. An unknown category fails
    // before any statement is sent.
    const std::optional<PhraseCategory> found = phraseCategory(category);
    if (!found) return StoreStatus::failed(QStringLiteral("no phrase category %1").arg(category));
    return announced(server::deleteRow(*connection_, tableNameOf(found->tableId), key));
}

PhraseClearing PgRecordStore::clearAllPhrases() {
    const auto cleared = announced(server::clearAllPhrases(*connection_));
    // Two cases give nullopt and differ in the text: a failed call brings its error, while an
    // empty inner optional brings an empty text. When the inner optional has a value, the
    // connection's last error goes with it.
    if (!cleared) return {std::nullopt, cleared.error()};
    return {*cleared, cleared->has_value() ? connection_->lastError() : QString()};
}

// --- Case templates

StoreResult<int> PgRecordStore::templateCount() {
    const auto count = server::rowCount(*connection_, QStringLiteral("case_templates"));
    if (!count) return StoreResult<int>::failed(count.error(), count.failureKind());
    return static_cast<int>(*count);
}

StoreResult<std::vector<TemplateRow>> PgRecordStore::templateRows(int first, int limit) {
    return server::templateRows(*connection_, first, limit);
}

StoreResult<TemplateRecord> PgRecordStore::findTemplate(RecordKey key) {
    return server::findTemplate(*connection_, key);
}

StoreResult<RecordKey> PgRecordStore::addTemplate(const TemplateRecord& record) {
    return announced(server::addTemplate(*connection_, record));
}

StoreStatus PgRecordStore::editTemplate(RecordKey key, const TemplateRecord& record) {
    // No remembered version goes along here, unlike in editCase().
    return announced(server::editTemplate(*connection_, key, record));
}

StoreStatus PgRecordStore::deleteTemplate(RecordKey key) {
    return announced(server::deleteRow(*connection_, QStringLiteral("case_templates"), key));
}

// Copies nothing, and neither touches the file nor calls the progress function.
CopyResult PgRecordStore::exportTemplates(TemplateExportFile&, const CopyProgress&) {
    // The exchange files are read and written through the local database's own connection.
    qWarning().noquote() << "template exchange files are not yet available in server mode";
    return {0, true};
}

CopyResult PgRecordStore::importTemplates(TemplateImportFile&, const CopyProgress&) {
    qWarning().noquote() << "template exchange files are not yet available in server mode";
    return {0, true};
}

}  // namespace qarn
