/*
 * Moves case templates between the case_templates table and plain records. A list is read with one
 * SQL statement that starts at the rowid the cursor finds, a single record through the cursor's
 * own columns. Writing fills the record the cursor is already adding or editing, so the caller
 * must have begun that first.
 */
#include "records/TemplateStore.h"

#include "datastore/TableCursor.h"

namespace qarn {

std::vector<TemplateRow> readTemplateRows(TableCursor& cursor, Database& database, int first, int limit) {
    std::vector<TemplateRow> rows;
    // SQLite takes a negative LIMIT as no limit, and reserve() below would get a huge size, so
    // such a limit stops here with an empty list.
    if (limit <= 0 || !cursor.gotoRecord(first)) return rows;
    // Records are numbered in rowid order, so the rows from the first one's rowid on are the
    // records first, first + 1, ... of the cursor's numbering.
    CachedStatement statement = database.cachedStatement(
        QStringLiteral("SELECT rowid, chief_complaint, present_illness, physical_exam, past_history, diagnosis, "
                       "treatment_principle, prescription_treatment, doctor_note, remarks, backup1 "
                       "FROM case_templates WHERE rowid >= ? ORDER BY rowid LIMIT ?"));
    if (!statement || !statement->bindAll({cursor.currentRowid(), limit})) return rows;
    rows.reserve(static_cast<std::size_t>(limit));
    while (statement->step()) {
        TemplateRow row;
        // The size is taken before the push, so with first = 21 the third row gets 21 + 2 = 23.
        row.number = first + static_cast<int>(rows.size());
        row.key = statement->int64Value(0);
        for (std::size_t text = 0; text < row.record.texts.size(); ++text)
            row.record.texts[text] = statement->text(1 + static_cast<int>(text));
        // Result column 0 is the rowid and 1 to 9 are the texts, so the title is column 10, which
        // the SELECT names last.
        row.record.title = statement->text(1 + static_cast<int>(row.record.texts.size()));
        rows.push_back(std::move(row));
    }
    // Leave the cursor where a walk with next() would have left it.
    cursor.gotoRecord(first + static_cast<int>(rows.size()) - 1);
    return rows;
}

std::optional<TemplateRecord> readTemplateAt(TableCursor& cursor, int number) {
    if (!cursor.gotoRecord(number)) return std::nullopt;
    TemplateRecord record;
    for (std::size_t text = 0; text < record.texts.size(); ++text)
        record.texts[text] = cursor.readText(templatecolumn::firstText + static_cast<int>(text));
    record.title = cursor.readText(templatecolumn::title);
    return record;
}

bool writeTemplate(TableCursor& cursor, const TemplateRecord& record) {
    for (std::size_t text = 0; text < record.texts.size(); ++text) {
        if (!cursor.write(templatecolumn::firstText + static_cast<int>(text), record.texts[text])) return false;
    }
    // The update runs only after every column was accepted; a refused write returns before it.
    return cursor.write(templatecolumn::title, record.title) && cursor.update();
}

TemplateRecord templateFromCase(const CaseRecord& record) {
    return {caseTemplateMark + record.texts[diagnosisText], record.texts};
}

}  // namespace qarn
