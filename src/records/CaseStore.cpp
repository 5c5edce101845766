/*
 * Reads and writes cases through one shared cursor and the column ordinals of casecolumn. Each
 * public operation that is handed the database re-selects `cases` first, directly or through
 * patientVisits, so it does not depend on where the cursor stood before. Lookups by patient or
 * rowid are turned into a record number, and the record is then read at that number. Writing runs
 * from add or edit mode through the column writes to update().
 */
#include "records/CaseStore.h"

#include "datastore/Database.h"
#include "datastore/TableCursor.h"

namespace qarn {

// A text of blanks or line breaks counts as content, since only zero length is empty.
bool allCaseTextsEmpty(const CaseTexts& texts) {
    for (const QString& text : texts) {
        if (!text.isEmpty()) return false;
    }
    return true;
}

namespace {

// Every column of the case onto the cursor's record in edit or add mode.
bool writeCaseColumns(TableCursor& cursor, const CaseRecord& record) {
    // After the first failed write the remaining columns are skipped, and the false result keeps
    // the callers from reaching update().
    bool written = cursor.write(casecolumn::treatmentId, record.treatmentId);
    for (std::size_t i = 0; i < record.texts.size(); ++i) {
        // The loop fills ordinals 2 to 10: index 0 goes to 2, index 8 to 10, just before the
        // doctor at 11. readCurrentCase uses the same sum, so both must change together.
        written = written && cursor.write(casecolumn::firstText + static_cast<int>(i), record.texts[i]);
    }
    return written && cursor.write(casecolumn::doctor, record.doctor) &&
           cursor.write(casecolumn::visitDate, record.visitDate) &&
           cursor.write(casecolumn::medicalRecordId, record.medicalRecordId) &&
           cursor.write(casecolumn::age, record.age);
}

// The case at the cursor's current record.
CaseRecord readCurrentCase(TableCursor& cursor) {
    CaseRecord record;
    record.treatmentId = cursor.readText(casecolumn::treatmentId);
    for (std::size_t i = 0; i < record.texts.size(); ++i) {
        record.texts[i] = cursor.readText(casecolumn::firstText + static_cast<int>(i));
    }
    record.doctor = cursor.readText(casecolumn::doctor);
    record.visitDate = cursor.readText(casecolumn::visitDate);
    record.medicalRecordId = cursor.readText(casecolumn::medicalRecordId);
    record.age = cursor.readInt(casecolumn::age);
    return record;
}

std::optional<CaseRecord> readCaseOnCursor(TableCursor& cursor, int recordNo) {
    if (!cursor.gotoRecord(recordNo)) return std::nullopt;
    return readCurrentCase(cursor);
}

}  // namespace

bool addCaseRecord(TableCursor& cursor, Database& database, const CaseRecord& record) {
    if (!selectTable(cursor, database, CasesTable)) return false;
    return cursor.addNew() && writeCaseColumns(cursor, record) && cursor.update();
}

std::optional<CaseRecord> findLastAddedCase(TableCursor& cursor, Database& database, const QString& medicalRecordId) {
    if (!selectTable(cursor, database, CasesTable)) return std::nullopt;
    const QString condition = QStringLiteral("medical_record_id = ?");
    // Record numbers start at 1, so 0 can stand for "no match yet".
    int last = 0;
    // Each search starts just after the previous match; the last match is the newest case.
    while (cursor.find(condition, {medicalRecordId})) {
        last = cursor.currentNumber();
        // find begins at the current record, so without next() it would return the same match
        // forever. With matches at 3 and 7 of 7 records, last becomes 3, the search resumes at 4,
        // last becomes 7 and the loop ends there.
        if (last == cursor.count() || !cursor.next()) break;
    }
    if (last == 0) return std::nullopt;
    return readCaseOnCursor(cursor, last);
}

bool storeEditedCase(TableCursor& cursor, Database& database, int recordNo, const CaseRecord& record) {
    // The record must be current before edit() opens it; a number that cannot be reached ends here
    // with nothing written.
    if (!selectTable(cursor, database, CasesTable) || !cursor.gotoRecord(recordNo) || !cursor.edit()) return false;
    return writeCaseColumns(cursor, record) && cursor.update();
}

QList<PatientVisit> patientVisits(TableCursor& cursor, Database& database, const QString& medicalRecordId) {
    QList<PatientVisit> visits;
    // The cursor is opened before the query because numberOfRowid answers from the cursor's
    // snapshot. A failure gives the same empty list as a patient without cases.
    if (!selectTable(cursor, database, CasesTable)) return visits;
    // Uses index uk_case_id2, so a patient's visits are found without walking the whole table.
    CachedStatement query = database.cachedStatement(
        QStringLiteral("SELECT rowid, visit_date FROM cases WHERE medical_record_id = ? ORDER BY rowid"));
    if (!query || !query->bind(1, medicalRecordId)) return visits;
    while (query->step()) {
        const std::int64_t rowid = query->int64Value(0);
        const int recordNo = cursor.numberOfRowid(rowid);
        // A row the cursor's snapshot does not hold is beyond reach by number, as it is for a find.
        if (recordNo == 0) break;
        visits.append({rowid, recordNo, query->text(1)});
    }
    return visits;
}

std::optional<CaseRecord> readCaseAt(TableCursor& cursor, Database& database, int recordNo) {
    if (!selectTable(cursor, database, CasesTable)) return std::nullopt;
    return readCaseOnCursor(cursor, recordNo);
}

std::optional<CaseRecord> readCaseWithRowid(TableCursor& cursor, Database& database, std::int64_t rowid) {
    if (!selectTable(cursor, database, CasesTable)) return std::nullopt;
    // The rowid identifies the case, while its record number holds only for the cursor's present
    // numbering, so it is looked up anew on each call.
    const int number = cursor.numberOfRowid(rowid);
    if (number == 0) return std::nullopt;
    return readCaseOnCursor(cursor, number);
}

QList<CaseRecord> readPatientCases(TableCursor& cursor, Database& database, const QString& medicalRecordId) {
    QList<CaseRecord> cases;
    // The visits are gathered completely before the first record is read, and their numbers belong
    // to the cursor as patientVisits opened it. Reading with readCaseOnCursor keeps that opening,
    // where readCaseAt would select the table again for each case.
    for (const PatientVisit& visit : patientVisits(cursor, database, medicalRecordId)) {
        std::optional<CaseRecord> read = readCaseOnCursor(cursor, visit.recordNo);
        // An unreachable record ends the list; the cases read before it are still returned.
        if (!read) break;
        cases.append(*read);
    }
    return cases;
}

}  // namespace qarn
