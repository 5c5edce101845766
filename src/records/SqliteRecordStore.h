#pragma once

#include "records/RecordStore.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace qarn {

class Database;
class RecordEvents;
class TableCursor;
class TextSearchIndex;

// The clinic's records in one SQLite file, worked through the shared table cursor: every
// operation re-opens the cursor on the table it needs, and records are numbered in rowid order
// as the cursor numbers them. The database, the cursor and the search index stay with their
// owner (ClinicRecords), which must outlive this store.
class SqliteRecordStore final : public RecordStore {
public:
    SqliteRecordStore(Database& database, TableCursor& cursor, std::unique_ptr<TextSearchIndex>& searchIndex,
                      RecordEvents& events, QString fileName);

    StoreStatus open() override;
    StoreStatus createMissingTables() override;
    bool isOpen() const override;
    void close() override;
    void checkForOutsideChanges() override;
    void startBackgroundCheck(QObject* owner, std::function<void(const QString& message)> damaged) override;
    QString refusalOfOutsideFile(const QString& fileName) override;

    StoreResult<PatientListRows> nextPatientPage(int& next) override;
    StoreResult<PatientListRows> searchPatients(const QString& text, PatientSearchMode mode) override;
    PatientRowReader patientRowReader() override;
    bool prepareFuzzySearchStep(int milliseconds) override;
    void releaseFuzzySearch() override;

    void preparePatientList() override;
    StoreResult<std::int64_t> patientCount() override;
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
    // SQLite's text of the last failure, after what was being done.
    QString failure(const QString& doing) const;
    // Re-opens the cursor on the table and moves it to the record with that rowid.
    bool gotoKey(int tableId, RecordKey key);
    StoreStatus deleteAt(int tableId, RecordKey key, const QString& what);
    // The rowid of the record the cursor just added.
    RecordKey addedKey() const;
    // Takes the current data_version as seen, so that only later changes count as another program's.
    void takeDataVersion();
    void buildIndexesInIdleTime(QObject* owner);

    Database& database_;
    TableCursor& cursor_;
    std::unique_ptr<TextSearchIndex>& searchIndex_;
    RecordEvents& events_;
    QString fileName_;
    std::int64_t seenDataVersion_ = -1;
    int listenerId_ = 0;
};

}  // namespace qarn
