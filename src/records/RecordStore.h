#pragma once

#include "records/CaseQuery.h"
#include "records/CaseRecord.h"
#include "records/DoctorStore.h"
#include "records/Overview.h"
#include "records/Patient.h"
#include "records/PatientQueries.h"
#include "records/PatientRow.h"
#include "records/PhraseStore.h"
#include "records/StoreResult.h"
#include "records/TemplateStore.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QObject;

namespace qarn {

class StoreArchives;
class TemplateExportFile;
class TemplateImportFile;
struct CopyResult;
using CopyProgress = std::function<void(int stored, int total)>;

// The clinic's records as windows and commands read and write them. Every list comes in record
// order (the order records were added); "number" is a record's place in that order from 1, which
// a deletion moves up for every record after it. Each change is announced on RecordEvents.
class RecordStore {
public:
    virtual ~RecordStore() = default;

    // --- The store itself
    // Opens the clinic's records, making an empty store when there is none.
    virtual StoreStatus open() = 0;
    // Makes what is missing of the thirteen tables; on failure the error is the message to show.
    virtual StoreStatus createMissingTables() = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // Announces on RecordEvents what another program changed in the same records since the last
    // look (called when the program becomes active and on a light timer).
    virtual void checkForOutsideChanges() = 0;
    // Starts, behind the working program, the slow full check of the stored data where the store
    // was too large to be checked in full at opening, and after it the build of what only speeds
    // queries up. When the check finds damage, after which every write fails, `damaged` is called
    // on this thread with the message to show, and nothing is built. The work ends with `owner`.
    virtual void startBackgroundCheck(QObject* owner, std::function<void(const QString& message)> damaged) = 0;
    // Why a store file from outside (a backup being restored) may not become this store: anything
    // beyond the store's own tables and indexes, named, since it could run code on the store's
    // writes; also when the file cannot be read. Empty when it may.
    virtual QString refusalOfOutsideFile(const QString& fileName) = 0;
    // The store's own archives when the local data folder's ZIP backups do not hold it; nullptr
    // for the local file.
    virtual StoreArchives* ownArchives() { return nullptr; }

    // --- Patients
    // The next page of the patient list from list position `next` (from 1) on, advancing it.
    virtual StoreResult<PatientListRows> nextPatientPage(int& next) = 0;
    // The rows a search shows: every match of a fuzzy search (texts read as shown), or the first
    // patient an exact search finds (telephone or case-record number by the text's length).
    virtual StoreResult<PatientListRows> searchPatients(const QString& text, PatientSearchMode mode) = 0;
    // Reads listed patients' texts by key as the list shows them.
    virtual PatientRowReader patientRowReader() = 0;
    // Readies, once the program waits for the user, what the list's next pages and the searches
    // need and the first page could do without.
    virtual void preparePatientList() {}
    // Prepares the fuzzy searches for about that long; true when nothing is left to prepare.
    virtual bool prepareFuzzySearchStep(int milliseconds) = 0;
    // Lets go of what the fuzzy searches prepared.
    virtual void releaseFuzzySearch() = 0;

    virtual StoreResult<std::int64_t> patientCount() = 0;
    // The patient with that case-record number; fails when there is none.
    virtual StoreResult<Patient> findPatient(const QString& medicalRecordId) = 0;
    // The case-record number of the first patient with the same name and telephone, or the same
    // name and ID-card number; nothing when there is none.
    virtual StoreResult<std::optional<QString>> findExistingPatient(const QString& name, const QString& phone,
                                                                     const QString& idCardNo) = 0;
    virtual StoreResult<bool> medicalRecordIdExists(const QString& medicalRecordId) = 0;
    // The patient and the first case in one transaction; any failure keeps neither.
    virtual SaveResult addPatientWithFirstCase(const Patient& patient, const CaseRecord& firstCase) = 0;
    // A case for a patient already stored, in a transaction of its own when asked.
    virtual SaveResult addCaseToExistingPatient(const CaseRecord& record, bool ownTransaction) = 0;
    // The nine personal columns (the number and the first diagnosis stay).
    virtual PatientUpdateResult updatePatient(const QString& medicalRecordId, const Patient& patient) = 0;
    virtual StoreStatus writePatientAge(const QString& medicalRecordId, int age) = 0;
    // The patient and every case with the patient's number, in one transaction.
    virtual DeletionResult deletePatientWithCases(const QString& medicalRecordId) = 0;

    // --- Cases
    // The patient's cases in record order.
    virtual StoreResult<QList<PatientVisit>> patientVisits(const QString& medicalRecordId) = 0;
    virtual StoreResult<QList<CaseRecord>> patientCases(const QString& medicalRecordId) = 0;
    virtual StoreResult<CaseRecord> findCase(RecordKey key) = 0;
    // The record as an edit window opens it. A store shared by several workstations checks the
    // window's edit against the record as read here: when another workstation changed or deleted it
    // since, the edit fails ChangedElsewhere or DeletedElsewhere and nothing is written.
    virtual StoreResult<Patient> findPatientForEditing(const QString& medicalRecordId) {
        return findPatient(medicalRecordId);
    }
    virtual StoreResult<CaseRecord> findCaseForEditing(RecordKey key) { return findCase(key); }
    // The case information text of the patient and, when found, of the case with that key; the
    // ages as stored, read as text. Fails NotFound without the patient.
    virtual StoreResult<QString> caseInfoText(const QString& clinicShortName, const QString& medicalRecordId,
                                              RecordKey caseKey) = 0;
    // The patient's case added last, whatever its visit date; nothing when there is none.
    virtual StoreResult<std::optional<CaseRecord>> lastAddedCase(const QString& medicalRecordId) = 0;
    virtual StoreResult<RecordKey> addCase(const CaseRecord& record) = 0;
    virtual StoreStatus editCase(RecordKey key, const CaseRecord& record) = 0;
    virtual StoreStatus deleteCase(RecordKey key) = 0;
    virtual StoreResult<std::int64_t> countCasesOf(const QString& medicalRecordId) = 0;

    // The date queries: cases whose stored visit time begins with the prefix (compared as text),
    // and cases whose visit time falls on a day from first to last.
    virtual StoreResult<CaseQueryRows> casesWithVisitPrefix(const QString& prefix) = 0;
    virtual StoreResult<CaseQueryRows> casesVisitedBetween(const QDate& first, const QDate& last) = 0;
    virtual CaseQueryRowReader caseQueryRowReader() = 0;
    virtual StoreResult<RecordCounts> countRecords() = 0;

    // --- Doctors
    virtual StoreResult<std::vector<DoctorRow>> doctorRows() = 0;
    virtual StoreResult<QStringList> doctorNames() = 0;
    virtual StoreResult<int> doctorCount() = 0;
    virtual StoreResult<bool> employeeNumberExists(const QString& employeeId) = 0;
    virtual StoreResult<RecordKey> addDoctor(const DoctorFields& doctor) = 0;
    virtual StoreStatus deleteDoctor(RecordKey key) = 0;

    // --- Quick phrases (category 1..9, see phraseCategories)
    // The phrases of one body part; an address category gives every address.
    virtual StoreResult<QStringList> phrasesOf(int category, int location) = 0;
    virtual StoreResult<std::vector<PhraseRow>> phraseRows(int category) = 0;
    // The location is not stored for an address.
    virtual StoreResult<RecordKey> addPhrase(int category, int location, const QString& text) = 0;
    virtual StoreStatus deletePhrase(int category, RecordKey key) = 0;
    // Empties the nine categories in order without a transaction; the ones emptied before a
    // failure stay empty.
    virtual PhraseClearing clearAllPhrases() = 0;

    // --- Case templates
    virtual StoreResult<int> templateCount() = 0;
    // Up to `limit` templates from number `first` on.
    virtual StoreResult<std::vector<TemplateRow>> templateRows(int first, int limit) = 0;
    virtual StoreResult<TemplateRecord> findTemplate(RecordKey key) = 0;
    virtual StoreResult<RecordKey> addTemplate(const TemplateRecord& record) = 0;
    virtual StoreStatus editTemplate(RecordKey key, const TemplateRecord& record) = 0;
    virtual StoreStatus deleteTemplate(RecordKey key) = 0;
    // Every template in record order into an exchange file, and an exchange file's templates
    // appended, both committed in batches; every batch stored before a failure is kept.
    virtual CopyResult exportTemplates(TemplateExportFile& file, const CopyProgress& progress) = 0;
    virtual CopyResult importTemplates(TemplateImportFile& file, const CopyProgress& progress) = 0;
};

}  // namespace qarn
