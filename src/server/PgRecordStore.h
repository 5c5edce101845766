#pragma once

#include "records/RecordStore.h"

#include <QString>
#include <cstdint>
#include <map>
#include <memory>

namespace qarn {

class ChangeWatcher;
class PgConnection;
class PgStoreArchives;
class RecordEvents;
class ServerSearchIndex;
struct ChangeSet;

// The clinic's records on a PostgreSQL server, shared by every workstation of the clinic.
//
// Edits are optimistic: the store remembers the version of each patient and case it handed out,
// and an edit or deletion goes through only while the row still has that version. When another
// workstation changed or deleted the record first, the operation fails with editConflictText() and
// the record as it is now can be read again; until it is, every further edit of it fails the same
// way. Nothing is overwritten silently. An edit window's record is checked against the version it
// opened with (findPatientForEditing, findCaseForEditing), whatever was read since.
class PgRecordStore : public RecordStore {
public:
    // Announces its own changes and every workstation's on `events`, when given.
    explicit PgRecordStore(std::unique_ptr<PgConnection> connection, RecordEvents* events = nullptr);
    ~PgRecordStore() override;

    StoreStatus open() override;
    StoreStatus createMissingTables() override;
    bool isOpen() const override;
    void close() override;
    // Reads what any workstation changed since the last look (also after a reconnect).
    void checkForOutsideChanges() override;
    // The server checks its own data; nothing runs here.
    void startBackgroundCheck(QObject* owner, std::function<void(const QString& message)> damaged) override;
    // A local data file never replaces the server's records; the server restores its own archives.
    QString refusalOfOutsideFile(const QString& fileName) override;
    StoreResult<std::int64_t> patientCount() override;
    StoreArchives* ownArchives() override;

    PgConnection& connection() { return *connection_; }
    // The error text of an edit that another workstation overtook.
    static QString editConflictText();
    // Forgets what was read: the next edit of a record is checked against its version as read then.
    void forgetReadVersions();

    StoreResult<PatientListRows> nextPatientPage(int& next) override;
    StoreResult<PatientListRows> searchPatients(const QString& text, PatientSearchMode mode) override;
    PatientRowReader patientRowReader() override;
    bool prepareFuzzySearchStep(int milliseconds) override;
    void releaseFuzzySearch() override;

    StoreResult<Patient> findPatient(const QString& medicalRecordId) override;
    StoreResult<std::optional<QString>> findExistingPatient(const QString& name, const QString& phone,
                                                             const QString& idCardNo) override;
    StoreResult<bool> medicalRecordIdExists(const QString& medicalRecordId) override;
    SaveResult addPatientWithFirstCase(const Patient& patient, const CaseRecord& firstCase) override;
    SaveResult addCaseToExistingPatient(const CaseRecord& record, bool ownTransaction) override;
    PatientUpdateResult updatePatient(const QString& medicalRecordId, const Patient& patient) override;
    StoreStatus writePatientAge(const QString& medicalRecordId, int age) override;
    DeletionResult deletePatientWithCases(const QString& medicalRecordId) override;

    StoreResult<QList<PatientVisit>> patientVisits(const QString& medicalRecordId) override;
    StoreResult<QList<CaseRecord>> patientCases(const QString& medicalRecordId) override;
    StoreResult<CaseRecord> findCase(RecordKey key) override;
    StoreResult<Patient> findPatientForEditing(const QString& medicalRecordId) override;
    StoreResult<CaseRecord> findCaseForEditing(RecordKey key) override;
    StoreResult<QString> caseInfoText(const QString& clinicShortName, const QString& medicalRecordId,
                                      RecordKey caseKey) override;
    StoreResult<std::optional<CaseRecord>> lastAddedCase(const QString& medicalRecordId) override;
    StoreResult<RecordKey> addCase(const CaseRecord& record) override;
    StoreStatus editCase(RecordKey key, const CaseRecord& record) override;
    StoreStatus deleteCase(RecordKey key) override;
    StoreResult<std::int64_t> countCasesOf(const QString& medicalRecordId) override;

    StoreResult<CaseQueryRows> casesWithVisitPrefix(const QString& prefix) override;
    StoreResult<CaseQueryRows> casesVisitedBetween(const QDate& first, const QDate& last) override;
    CaseQueryRowReader caseQueryRowReader() override;
    StoreResult<RecordCounts> countRecords() override;

    StoreResult<std::vector<DoctorRow>> doctorRows() override;
    StoreResult<QStringList> doctorNames() override;
    StoreResult<int> doctorCount() override;
    StoreResult<bool> employeeNumberExists(const QString& employeeId) override;
    StoreResult<RecordKey> addDoctor(const DoctorFields& doctor) override;
    StoreStatus deleteDoctor(RecordKey key) override;

    StoreResult<QStringList> phrasesOf(int category, int location) override;
    StoreResult<std::vector<PhraseRow>> phraseRows(int category) override;
    StoreResult<RecordKey> addPhrase(int category, int location, const QString& text) override;
    StoreStatus deletePhrase(int category, RecordKey key) override;
    PhraseClearing clearAllPhrases() override;

    StoreResult<int> templateCount() override;
    StoreResult<std::vector<TemplateRow>> templateRows(int first, int limit) override;
    StoreResult<TemplateRecord> findTemplate(RecordKey key) override;
    StoreResult<RecordKey> addTemplate(const TemplateRecord& record) override;
    StoreStatus editTemplate(RecordKey key, const TemplateRecord& record) override;
    StoreStatus deleteTemplate(RecordKey key) override;
    CopyResult exportTemplates(TemplateExportFile& file, const CopyProgress& progress) override;
    CopyResult importTemplates(TemplateImportFile& file, const CopyProgress& progress) override;

private:
    // Reads what changed since the last look; false when the server could not be read.
    bool catchUp();
    // The records were replaced by a restore: forgets the old position and reads everything again,
    // as at start.
    bool startAfresh(const QString& generation);
    void announce(const ChangeSet& changes);
    // Every list is to be read again: after a restore, or after a break in the connection.
    void announceEverything();
    // After a read that gave nothing: whether the server could not be reached.
    bool lostServer();
    // Once the server can be asked again, says how each save of unknown outcome ended.
    void tellSettledCommits();
    // A write's result, after its change (and any other workstation's) was announced.
    template <typename Result>
    Result announced(Result result) {
        checkForOutsideChanges();
        return result;
    }
    // The version each patient (by key) and case (by key) had when this store last read it.
    std::int64_t readVersion(std::map<RecordKey, std::int64_t>& versions, RecordKey key, const char* table);
    // The version an edit window opened the record with, else the one last read.
    template <typename Key>
    std::int64_t editedVersion(std::map<Key, std::int64_t>& edited, const Key& editedKey,
                               std::map<RecordKey, std::int64_t>& versions, RecordKey key, const char* table);

    std::unique_ptr<PgConnection> connection_;
    RecordEvents* events_ = nullptr;
    // Wakes the store within a second of another workstation's change.
    std::unique_ptr<ChangeWatcher> watcher_;
    std::unique_ptr<PgStoreArchives> archives_;
    // The fuzzy searches' texts in memory, while the patient list wants them.
    std::unique_ptr<ServerSearchIndex> searchIndex_;
    std::int64_t lastChange_ = 0;
    // The database the records were last read from (storeGeneration).
    QString generation_;
    std::map<RecordKey, std::int64_t> patientVersions_;
    std::map<RecordKey, std::int64_t> caseVersions_;
    // What an edit window opened: the patient (by case-record number) and the case, with the
    // version then. A list that reads the record again meanwhile does not move these on.
    std::map<QString, std::int64_t> editedPatients_;
    std::map<RecordKey, std::int64_t> editedCases_;
};

}  // namespace qarn
