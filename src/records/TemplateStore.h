#pragma once

#include "records/CaseRecord.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace qarn {

class Database;
class TableCursor;

// Column ordinals of `case_templates`: the nine case texts from 1 in the order of caseTextFields,
// then department (never used by templates), the title and five unused columns.
namespace templatecolumn {
constexpr int firstText = 1;
constexpr int department = 10;
constexpr int title = 11;
constexpr int count = 16;
}  // namespace templatecolumn

// A case template: its title (模板名, the disease name) and the nine case texts.
struct TemplateRecord {
    QString title;
    CaseTexts texts;
};

// A template as a list shows it: its record number (序号), its stable id and the stored texts.
struct TemplateRow {
    int number = 0;
    std::int64_t key = 0;
    TemplateRecord record;
};

// Templates made from a case carry this mark before the case's diagnosis.
inline const QString caseTemplateMark = QStringLiteral("*");

// Up to `limit` templates from record number `first` on, in record order, through the cursor
// open on case_templates (one statement, not one per column).
std::vector<TemplateRow> readTemplateRows(TableCursor& cursor, Database& database, int first, int limit);

// The template at a record number of the cursor open on case_templates; nothing when the
// record cannot be reached. Leaves the cursor on it.
std::optional<TemplateRecord> readTemplateAt(TableCursor& cursor, int number);

// Writes the title and the nine texts of the record the cursor is adding or editing, then
// updates; false when the record could not be written.
bool writeTemplate(TableCursor& cursor, const TemplateRecord& record);

// The template a case gives: its nine texts under the mark and the case's diagnosis.
TemplateRecord templateFromCase(const CaseRecord& record);

}  // namespace qarn
