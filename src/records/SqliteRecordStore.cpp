/*
 * Implements the record store on one SQLite database, mostly by calling free functions on the
 * database and one shared table cursor, and turning their outcomes into store results. Many
 * methods move that cursor to another table or record, so none may rely on where an earlier call
 * left it; they select the table or find the record first. A record key is a rowid, which gotoKey
 * turns into the record number the cursor works with. After a successful write, the matching
 * signal of RecordEvents goes out, and its receivers run before the method returns.
 */
#include "records/SqliteRecordStore.h"

#include "datastore/Database.h"
#include "datastore/IdleIndexBuild.h"
#include "datastore/IntegrityCheck.h"
#include "datastore/KnownSchema.h"
#include "datastore/Schema.h"
#include "datastore/TableCursor.h"
#include "datastore/TextSearchIndex.h"
#include "records/CaseInfoText.h"
#include "records/CaseQuery.h"
#include "records/CaseStore.h"
#include "records/Overview.h"
#include "records/PatientStore.h"
#include "records/RecordEvents.h"
#include "records/TemplateExchange.h"

#include <QFileInfo>
#include <QTimer>
#include <utility>

namespace qarn {
namespace {

// Wraps a lookup that reports failure as an empty optional: a value is moved into the result, and
// nullopt becomes a failure carrying the given text.
template <typename T>
StoreResult<T> resultOf(std::optional<T> value, const QString& error) {
    if (value) return StoreResult<T>(std::move(*value));
    return StoreResult<T>::failed(error);
}

}  // namespace

// The search index comes as a reference to the owner's pointer, so resetting it here also empties
// it for the owner. The file name is only stored; open() uses it.
SqliteRecordStore::SqliteRecordStore(Database& database, TableCursor& cursor,
                                     std::unique_ptr<TextSearchIndex>& searchIndex, RecordEvents& events,
                                     QString fileName)
    : database_(database), cursor_(cursor), searchIndex_(searchIndex), events_(events), fileName_(std::move(fileName)) {}

// Takes the database's current error text, so call it right after the step that failed, before
// another database call can replace that text. The result reads "editing case 57: " followed by
// the error.
QString SqliteRecordStore::failure(const QString& doing) const {
    return doing + QStringLiteral(": ") + database_.errorText();
}

// Moves the shared cursor to the record with that rowid. A rowid and a record number differ once
// records have been deleted: key 57 may be record 12. False means that the table could not be
// selected, the key was not found or the move failed.
bool SqliteRecordStore::gotoKey(int tableId, RecordKey key) {
    if (!selectTable(cursor_, database_, tableId)) return false;
    // Record numbers count from 1, so anything below that means the key is not in the table.
    const int number = cursor_.numberOfRowid(key);
    return number > 0 && cursor_.gotoRecord(number);
}

// The common part of the deletions by key. It announces nothing, since it serves several tables;
// each caller sends the signal of its own kind when the status is good.
StoreStatus SqliteRecordStore::deleteAt(int tableId, RecordKey key, const QString& what) {
    if (!gotoKey(tableId, key))
        return StoreStatus::failed(failure(QStringLiteral("no %1 %2").arg(what).arg(key)), StoreFailure::NotFound);
    if (!cursor_.deleteCurrent()) return StoreStatus::failed(failure(QStringLiteral("deleting %1 %2").arg(what).arg(key)));
    return StoreStatus::done();
}

// The rowid of the last insert on this connection. The callers read it before they emit their
// signal, because a receiver runs at once and an insert made there would change the answer.
RecordKey SqliteRecordStore::addedKey() const { return database_.lastInsertRowid(); }

// --- The store itself

StoreStatus SqliteRecordStore::open() {
    // The cursor may still be reading through the database, so it is closed before the file is
    // opened anew.
    cursor_.close();
    if (!openDatabaseFile(database_, fileName_)) return StoreStatus::failed(failure(QStringLiteral("opening ") + fileName_));
    // Records the starting version, so that the first check for outside changes has something to
    // compare with.
    takeDataVersion();
    return StoreStatus::done();
}

StoreStatus SqliteRecordStore::createMissingTables() {
    // The qualified name is needed: inside this class the plain one would find this method itself.
    // An empty message means success.
    const QString message = qarn::createMissingTables(database_);
    if (message.isEmpty()) return StoreStatus::done();
    return StoreStatus::failed(message);
}

bool SqliteRecordStore::isOpen() const { return database_.isOpen(); }

void SqliteRecordStore::close() {
    // The cursor first: it reads through the database.
    cursor_.close();
    database_.close();
    // -1 stands for "no version known" and keeps checkForOutsideChanges quiet until a version has
    // been read again.
    seenDataVersion_ = -1;
}

void SqliteRecordStore::takeDataVersion() {
    // Reset first, so that a closed database or a failed read leaves -1 and not an old version.
    seenDataVersion_ = -1;
    if (!database_.isOpen()) return;
    CachedStatement statement = database_.cachedStatement(QStringLiteral("PRAGMA data_version"));
    if (statement && statement->step()) seenDataVersion_ = statement->int64Value(0);
}

void SqliteRecordStore::checkForOutsideChanges() {
    // data_version moves only with commits of other connections, so this connection's own
    // changes, already announced, do not count again.
    const std::int64_t seen = seenDataVersion_;
    // The new version is stored before the signals go out, so a change is announced once, even if
    // a receiver leads to another check.
    takeDataVersion();
    // From 5 to 7 everything is announced; from 5 to 5 nothing is. When either reading is -1 there
    // is nothing to compare, and the new reading just becomes the base for the next check.
    if (seen < 0 || seenDataVersion_ < 0 || seen == seenDataVersion_) return;
    // The version tells that something changed but not what, so every kind of record is announced.
    Q_EMIT events_.patientsChanged();
    Q_EMIT events_.patientDetailsChanged();
    Q_EMIT events_.casesChanged();
    Q_EMIT events_.doctorsChanged();
    Q_EMIT events_.phrasesChanged();
    Q_EMIT events_.templatesChanged();
}

// Runs in two stages, check and then index build, with the second started from the first one's
// result. A closed database starts neither.
void SqliteRecordStore::startBackgroundCheck(QObject* owner, std::function<void(const QString&)> damaged) {
    if (!database_.isOpen()) return;
    // Files up to this size skip the background check and go straight to the index build.
    if (QFileInfo(fileName_).size() <= fullOpeningCheckBytes) {
        buildIndexesInIdleTime(owner);
        return;
    }
    auto* check = new BackgroundIntegrityCheck(database_, owner);
    // Connected before start(), so the result cannot be missed. With `owner` as the context
    // object, Qt drops the connection when the owner is destroyed. The lambda also holds `this`,
    // so the store must still exist whenever the owner can receive the result.
    QObject::connect(check, &BackgroundIntegrityCheck::finished, owner,
                     [this, owner, damaged = std::move(damaged)](BackgroundIntegrityCheck::Result result) {
                         if (result == BackgroundIntegrityCheck::Result::Damaged) {
                             // The callback may be empty; the index build is left out either way.
                             if (damaged) damaged(damagedDatabaseMessage);
                             return;
                         }
                         buildIndexesInIdleTime(owner);
                     });
    check->start();
}

QString SqliteRecordStore::refusalOfOutsideFile(const QString& fileName) {
    return unknownSchemaObjectOfFile(fileName);
}

// The indexes that only speed queries up are built after the check, so that the two never
// compete for the file.
void SqliteRecordStore::buildIndexesInIdleTime(QObject* owner) {
    // Both statements are prepared here, with the shared cursor at hand; the build itself is given
    // only the database and the finished texts.
    const QStringList statements{otherFormsIndexStatement(cursor_, database_),
                                 genderIndexStatement(cursor_, database_)};
    auto* build = new IdleIndexBuild(database_, owner);
    build->start(statements);
}

// --- Patients

StoreResult<PatientListRows> SqliteRecordStore::nextPatientPage(int& next) {
    // `next` is passed by reference, so the caller's position advances with the page and can be
    // handed back for the following one.
    return resultOf(readNextPatientPage(cursor_, database_, next), failure(QStringLiteral("reading the patient list")));
}

StoreResult<PatientListRows> SqliteRecordStore::searchPatients(const QString& text, PatientSearchMode mode) {
    return resultOf(qarn::searchPatients(cursor_, database_, searchIndex_, text, mode),
                    failure(QStringLiteral("searching the patients")));
}

PatientRowReader SqliteRecordStore::patientRowReader() { return qarn::patientRowReader(cursor_, database_); }

void SqliteRecordStore::preparePatientList() {
    // The snapshot of every rowid, kept by the database for the shared cursor's next selection; a
    // cursor of its own leaves the shared one where it is.
    TableCursor patients;
    selectTable(patients, database_, PatientInfoTable);
}

bool SqliteRecordStore::prepareFuzzySearchStep(int milliseconds) {
    // Works on the same index pointer that searchPatients uses, in slices of about the given time,
    // so the caller repeats it until it returns true.
    return buildPatientSearchIndexStep(database_, searchIndex_, milliseconds);
}

// Destroys the index and leaves the pointer null, which is what the next search or preparation
// step is then given.
void SqliteRecordStore::releaseFuzzySearch() { searchIndex_.reset(); }

StoreResult<std::int64_t> SqliteRecordStore::patientCount() {
    if (!selectTable(cursor_, database_, PatientInfoTable))
        return StoreResult<std::int64_t>::failed(failure(QStringLiteral("counting the patients")));
    return static_cast<std::int64_t>(cursor_.count());
}

StoreResult<Patient> SqliteRecordStore::findPatient(const QString& medicalRecordId) {
    // Here and below, qarn:: picks the free function over the method of the same name.
    std::optional<Patient> found = qarn::findPatient(cursor_, database_, medicalRecordId);
    if (found) return std::move(*found);
    return StoreResult<Patient>::failed(failure(QStringLiteral("no patient ") + medicalRecordId), StoreFailure::NotFound);
}

StoreResult<std::optional<QString>> SqliteRecordStore::findExistingPatient(const QString& name, const QString& phone,
                                                                            const QString& idCardNo) {
    QString number;
    // A false return becomes a successful result that holds nothing, so the caller sees "no such
    // patient" as an answer and not as an error.
    if (qarn::findExistingPatient(cursor_, database_, name, phone, idCardNo, number))
        return std::optional<QString>(number);
    return std::optional<QString>();
}

StoreResult<bool> SqliteRecordStore::medicalRecordIdExists(const QString& medicalRecordId) {
    if (!selectTable(cursor_, database_, PatientInfoTable))
        return StoreResult<bool>::failed(failure(QStringLiteral("reading the patients")));
    // The number is bound as a parameter, so quotes or other special characters in it cannot alter
    // the condition. The cursor stays on the patient table afterwards.
    return cursor_.find(QStringLiteral("medical_record_id = ?"), {medicalRecordId});
}

SaveResult SqliteRecordStore::addPatientWithFirstCase(const Patient& patient, const CaseRecord& firstCase) {
    SaveResult result = qarn::addPatientWithFirstCase(cursor_, database_, patient, firstCase);
    if (!result.ok()) {
        // Only the error text is filled in; the outcome set by the free function is passed on as
        // it is.
        result.error = failure(QStringLiteral("adding patient ") + patient.medicalRecordId);
        return result;
    }
    // Both kinds are announced because the one call adds a row to each table.
    Q_EMIT events_.patientsChanged();
    Q_EMIT events_.casesChanged();
    return result;
}

SaveResult SqliteRecordStore::addCaseToExistingPatient(const CaseRecord& record, bool ownTransaction) {
    SaveResult result = qarn::addCaseToExistingPatient(cursor_, database_, record, ownTransaction);
    if (!result.ok()) {
        result.error = failure(QStringLiteral("adding a case to patient ") + record.medicalRecordId);
        return result;
    }
    Q_EMIT events_.patientsChanged();
    Q_EMIT events_.casesChanged();
    return result;
}

PatientUpdateResult SqliteRecordStore::updatePatient(const QString& medicalRecordId, const Patient& patient) {
    // The outcome comes from the update and the error starts empty; it is filled in below only
    // when the outcome is not Done.
    PatientUpdateResult result{updatePatientData(cursor_, database_, medicalRecordId, patient), {}};
    if (result.outcome != PatientUpdate::Done) {
        result.error = failure(QStringLiteral("editing patient ") + medicalRecordId);
        return result;
    }
    Q_EMIT events_.patientsChanged();
    return result;
}

StoreStatus SqliteRecordStore::writePatientAge(const QString& medicalRecordId, int age) {
    // The order matters: the age is written to whatever patient the cursor stands on, so the
    // search must have succeeded first. The || stops before the write when it has not.
    if (!findPatientByRecordId(cursor_, database_, medicalRecordId) || !writeAgeOfCurrentPatient(cursor_, age))
        return StoreStatus::failed(failure(QStringLiteral("writing the age of patient ") + medicalRecordId));
    Q_EMIT events_.patientDetailsChanged();
    return StoreStatus::done();
}

DeletionResult SqliteRecordStore::deletePatientWithCases(const QString& medicalRecordId) {
    // The outcome is judged as a whole by ok(); nothing is announced unless it holds.
    DeletionResult result{qarn::deletePatientWithCases(cursor_, database_, medicalRecordId), {}};
    if (!result.ok()) {
        result.error = failure(QStringLiteral("deleting patient ") + medicalRecordId);
        return result;
    }
    Q_EMIT events_.patientsChanged();
    Q_EMIT events_.casesChanged();
    return result;
}

// --- Cases

StoreResult<QList<PatientVisit>> SqliteRecordStore::patientVisits(const QString& medicalRecordId) {
    return qarn::patientVisits(cursor_, database_, medicalRecordId);
}

StoreResult<QList<CaseRecord>> SqliteRecordStore::patientCases(const QString& medicalRecordId) {
    // The file is locked once for all the rows rather than once per column read.
    const ReadTransaction reading(database_);
    return readPatientCases(cursor_, database_, medicalRecordId);
}

StoreResult<CaseRecord> SqliteRecordStore::findCase(RecordKey key) {
    std::optional<CaseRecord> found = readCaseWithRowid(cursor_, database_, key);
    if (found) return std::move(*found);
    return StoreResult<CaseRecord>::failed(failure(QStringLiteral("no case %1").arg(key)), StoreFailure::NotFound);
}

StoreResult<QString> SqliteRecordStore::caseInfoText(const QString& clinicShortName, const QString& medicalRecordId,
                                                     RecordKey caseKey) {
    std::optional<QString> text = readCaseInfoText(cursor_, database_, clinicShortName, medicalRecordId, caseKey);
    // An empty optional is reported as the patient missing; a case that was not found does not
    // lead here, since the text is then made from the patient alone.
    if (text) return std::move(*text);
    return StoreResult<QString>::failed(failure(QStringLiteral("no patient ") + medicalRecordId), StoreFailure::NotFound);
}

StoreResult<std::optional<CaseRecord>> SqliteRecordStore::lastAddedCase(const QString& medicalRecordId) {
    return findLastAddedCase(cursor_, database_, medicalRecordId);
}

StoreResult<RecordKey> SqliteRecordStore::addCase(const CaseRecord& record) {
    if (!addCaseRecord(cursor_, database_, record))
        return StoreResult<RecordKey>::failed(failure(QStringLiteral("adding a case to patient ") + record.medicalRecordId));
    // Read before casesChanged, whose receivers may use the same connection.
    const RecordKey key = addedKey();
    Q_EMIT events_.casesChanged();
    return key;
}

StoreStatus SqliteRecordStore::editCase(RecordKey key, const CaseRecord& record) {
    if (!gotoKey(CasesTable, key))
        return StoreStatus::failed(failure(QStringLiteral("no case %1").arg(key)), StoreFailure::NotFound);
    // storeEditedCase wants a record number, so the one gotoKey has just reached is taken from the
    // cursor. It must be used at once, since a deletion moves later numbers up.
    if (!storeEditedCase(cursor_, database_, cursor_.currentNumber(), record))
        return StoreStatus::failed(failure(QStringLiteral("editing case %1").arg(key)));
    Q_EMIT events_.casesChanged();
    return StoreStatus::done();
}

StoreStatus SqliteRecordStore::deleteCase(RecordKey key) {
    StoreStatus status = deleteAt(CasesTable, key, QStringLiteral("case"));
    // A status counts as true on success, so a failed deletion announces nothing and the screens
    // keep what they show.
    if (status) Q_EMIT events_.casesChanged();
    return status;
}

StoreResult<std::int64_t> SqliteRecordStore::countCasesOf(const QString& medicalRecordId) {
    return resultOf(qarn::countCasesOf(cursor_, database_, medicalRecordId),
                    failure(QStringLiteral("counting the cases of ") + medicalRecordId));
}

StoreResult<CaseQueryRows> SqliteRecordStore::casesWithVisitPrefix(const QString& prefix) {
    return resultOf(qarn::casesWithVisitPrefix(cursor_, database_, prefix),
                    failure(QStringLiteral("finding the cases of ") + prefix));
}

StoreResult<CaseQueryRows> SqliteRecordStore::casesVisitedBetween(const QDate& first, const QDate& last) {
    // Both dates are given on as they are; the ISO form is used for the message, as in "from
    // 2024-03-01 to 2024-03-31".
    return resultOf(qarn::casesVisitedBetween(cursor_, database_, first, last),
                    failure(QStringLiteral("finding the cases from %1 to %2")
                                .arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate))));
}

CaseQueryRowReader SqliteRecordStore::caseQueryRowReader() { return qarn::caseQueryRowReader(cursor_, database_); }

StoreResult<RecordCounts> SqliteRecordStore::countRecords() {
    return resultOf(qarn::countRecords(cursor_, database_), failure(QStringLiteral("counting the records")));
}

// --- Doctors

StoreResult<std::vector<DoctorRow>> SqliteRecordStore::doctorRows() {
    if (!selectTable(cursor_, database_, DoctorsTable))
        return StoreResult<std::vector<DoctorRow>>::failed(failure(QStringLiteral("reading the doctors")));
    // readDoctorRows gets the cursor alone, so the doctors' table has to be selected before it.
    return readDoctorRows(cursor_);
}

StoreResult<QStringList> SqliteRecordStore::doctorNames() {
    return resultOf(readDoctorNames(cursor_, database_), failure(QStringLiteral("reading the doctors' names")));
}

StoreResult<int> SqliteRecordStore::doctorCount() {
    if (!selectTable(cursor_, database_, DoctorsTable))
        return StoreResult<int>::failed(failure(QStringLiteral("counting the doctors")));
    return cursor_.count();
}

StoreResult<bool> SqliteRecordStore::employeeNumberExists(const QString& employeeId) {
    if (!selectTable(cursor_, database_, DoctorsTable))
        return StoreResult<bool>::failed(failure(QStringLiteral("reading the doctors")));
    return qarn::employeeNumberExists(cursor_, employeeId);
}

StoreResult<RecordKey> SqliteRecordStore::addDoctor(const DoctorFields& doctor) {
    // addDoctorRecord writes to the table the cursor has selected; the || keeps it from running
    // when the selection failed.
    if (!selectTable(cursor_, database_, DoctorsTable) || !addDoctorRecord(cursor_, doctor))
        return StoreResult<RecordKey>::failed(failure(QStringLiteral("adding doctor ") + doctor.name));
    const RecordKey key = addedKey();
    Q_EMIT events_.doctorsChanged();
    return key;
}

StoreStatus SqliteRecordStore::deleteDoctor(RecordKey key) {
    StoreStatus status = deleteAt(DoctorsTable, key, QStringLiteral("doctor"));
    if (status) Q_EMIT events_.doctorsChanged();
    return status;
}

// --- Quick phrases

StoreResult<QStringList> SqliteRecordStore::phrasesOf(int category, int location) {
    // Reads through the database directly and leaves the shared cursor where it is.
    return readPhrasesOf(database_, category, location);
}

StoreResult<std::vector<PhraseRow>> SqliteRecordStore::phraseRows(int category) {
    // The cursor goes to the category's table, as to any table whose records are listed.
    if (const std::optional<PhraseCategory> chosen = phraseCategory(category))
        selectTable(cursor_, database_, chosen->tableId);
    return readPhraseRows(database_, category);
}

StoreResult<RecordKey> SqliteRecordStore::addPhrase(int category, int location, const QString& text) {
    const std::optional<PhraseCategory> chosen = phraseCategory(category);
    // `chosen` is tested first because the later parts read its table id; an unknown category ends
    // here with a failure.
    if (!chosen || !selectTable(cursor_, database_, chosen->tableId) ||
        !addPhraseRecord(cursor_, category, location, text)) {
        return StoreResult<RecordKey>::failed(failure(QStringLiteral("adding a phrase of category %1").arg(category)));
    }
    const RecordKey key = addedKey();
    Q_EMIT events_.phrasesChanged();
    return key;
}

StoreStatus SqliteRecordStore::deletePhrase(int category, RecordKey key) {
    const std::optional<PhraseCategory> chosen = phraseCategory(category);
    // No database call has failed at this point, so the message is built without the database's
    // error text.
    if (!chosen) return StoreStatus::failed(QStringLiteral("no phrase category %1").arg(category));
    StoreStatus status = deleteAt(chosen->tableId, key, QStringLiteral("phrase"));
    if (status) Q_EMIT events_.phrasesChanged();
    return status;
}

PhraseClearing SqliteRecordStore::clearAllPhrases() {
    PhraseClearing result{clearAllPhraseTables(database_), {}};
    // failedCategory is empty when all the tables were cleared; otherwise it holds the category
    // named in the message.
    if (result.failedCategory) result.error = failure(QStringLiteral("emptying phrase category %1").arg(*result.failedCategory));
    // Without a transaction, the tables emptied before a failure stay empty.
    Q_EMIT events_.phrasesChanged();
    return result;
}

// --- Case templates

StoreResult<int> SqliteRecordStore::templateCount() {
    if (!selectTable(cursor_, database_, CaseTemplatesTable))
        return StoreResult<int>::failed(failure(QStringLiteral("counting the templates")));
    return cursor_.count();
}

StoreResult<std::vector<TemplateRow>> SqliteRecordStore::templateRows(int first, int limit) {
    if (!selectTable(cursor_, database_, CaseTemplatesTable))
        return StoreResult<std::vector<TemplateRow>>::failed(failure(QStringLiteral("reading the templates")));
    // The cursor is on the templates before the rows are read; `first` is a record number counted
    // from 1.
    return readTemplateRows(cursor_, database_, first, limit);
}

StoreResult<TemplateRecord> SqliteRecordStore::findTemplate(RecordKey key) {
    std::optional<TemplateRecord> found;
    // `found` stays empty when the key is unknown and when the record cannot be read; both end in
    // the NotFound result below.
    if (gotoKey(CaseTemplatesTable, key)) found = readTemplateAt(cursor_, cursor_.currentNumber());
    if (found) return std::move(*found);
    return StoreResult<TemplateRecord>::failed(failure(QStringLiteral("no template %1").arg(key)),
                                               StoreFailure::NotFound);
}

StoreResult<RecordKey> SqliteRecordStore::addTemplate(const TemplateRecord& record) {
    // Three steps that build on each other: select the table, begin a new record, then write its
    // fields. The first failure skips the rest.
    if (!selectTable(cursor_, database_, CaseTemplatesTable) || !cursor_.addNew() || !writeTemplate(cursor_, record))
        return StoreResult<RecordKey>::failed(failure(QStringLiteral("adding template ") + record.title));
    const RecordKey key = addedKey();
    Q_EMIT events_.templatesChanged();
    return key;
}

StoreStatus SqliteRecordStore::editTemplate(RecordKey key, const TemplateRecord& record) {
    if (!gotoKey(CaseTemplatesTable, key))
        return StoreStatus::failed(failure(QStringLiteral("no template %1").arg(key)), StoreFailure::NotFound);
    // edit() opens the record gotoKey has reached for changes and has to come before
    // writeTemplate, just as addNew() does for a new one.
    if (!cursor_.edit() || !writeTemplate(cursor_, record))
        return StoreStatus::failed(failure(QStringLiteral("editing template %1").arg(key)));
    Q_EMIT events_.templatesChanged();
    return StoreStatus::done();
}

StoreStatus SqliteRecordStore::deleteTemplate(RecordKey key) {
    StoreStatus status = deleteAt(CaseTemplatesTable, key, QStringLiteral("template"));
    if (status) Q_EMIT events_.templatesChanged();
    return status;
}

CopyResult SqliteRecordStore::exportTemplates(TemplateExportFile& file, const CopyProgress& progress) {
    // The export itself is given the database, not the cursor; these two calls put the shared
    // cursor on the first template.
    selectTable(cursor_, database_, CaseTemplatesTable);
    cursor_.first();
    return file.appendTemplatesOf(database_, progress);
}

CopyResult SqliteRecordStore::importTemplates(TemplateImportFile& file, const CopyProgress& progress) {
    // The templates go in through the database, not the cursor. `copied.stored` counts those kept,
    // so an import that fails after some batches is still announced, and one that stored none is
    // not.
    const CopyResult copied = file.appendTo(database_, progress);
    // Every batch committed before a failure stays.
    if (copied.stored > 0) Q_EMIT events_.templatesChanged();
    return copied;
}

}  // namespace qarn
