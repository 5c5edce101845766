/*
 * Adds a case to the cases table and finds a patient's newest one, addressing columns by ordinal.
 * Both operations work on the program's single shared cursor and first switch it to this table, so
 * a caller loses the table and position it had.
 */
#include "cases/CaseStore.h"

#include "datastore/TableCursor.h"
#include "ui/ProgramValues.h"

namespace qarn {

bool allCaseTextsEmpty(const CaseTexts& texts) {
    for (const QString& text : texts) {
        if (!text.isEmpty()) return false;
    }
    return true;
}

bool addCaseRecord(const CaseFields& fields) {
    if (!selectTable(CasesTable)) return false;
    TableCursor& cursor = program().cursor;
    if (!cursor.addNew()) return false;
    bool written = cursor.write(casecolumn::treatmentId, fields.treatmentId);
    for (std::size_t i = 0; i < fields.texts.size(); ++i) {
        // Text i goes to column 2 + i, so the nine texts fill columns 2 to 10, just before the
        // doctor in 11. After a failed write the && skips the remaining writes and update(), so an
        // incomplete row is not committed.
        written = written && cursor.write(casecolumn::firstText + static_cast<int>(i), fields.texts[i]);
    }
    written = written && cursor.write(casecolumn::doctor, fields.doctor) &&
              cursor.write(casecolumn::visitDate, fields.visitDate) &&
              cursor.write(casecolumn::medicalRecordId, fields.medicalRecordId) &&
              cursor.write(casecolumn::age, fields.age);
    return written && cursor.update();
}

bool findLastAddedCase(const QString& medicalRecordId, CaseFields& found) {
    if (!selectTable(CasesTable)) return false;
    TableCursor& cursor = program().cursor;
    const QString condition = QStringLiteral("medical_record_id = ?");
    int last = 0;
    // Each search starts just after the previous match; the last match is the newest case.
    while (cursor.find(condition, {medicalRecordId})) {
        // With matches at records 3 and 7 of 7, last becomes 3, the search goes on from 4, last
        // becomes 7 and the loop ends, as no record follows. Zero is left to mean no match.
        last = cursor.currentNumber();
        if (last == cursor.count() || !cursor.next()) break;
    }
    // The search may have moved past the match, so the cursor goes back to it; found stays
    // untouched on failure.
    if (last == 0 || !cursor.gotoRecord(last)) return false;
    found.treatmentId = cursor.readText(casecolumn::treatmentId);
    for (std::size_t i = 0; i < found.texts.size(); ++i) {
        found.texts[i] = cursor.readText(casecolumn::firstText + static_cast<int>(i));
    }
    found.doctor = cursor.readText(casecolumn::doctor);
    found.visitDate = cursor.readText(casecolumn::visitDate);
    found.medicalRecordId = cursor.readText(casecolumn::medicalRecordId);
    found.age = cursor.readInt(casecolumn::age);
    return true;
}

}  // namespace qarn
