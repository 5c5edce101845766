/*
 * Presents template rows as table cells and builds the read-only table view that shows them. One
 * model serves two column sets: the set chosen at construction decides how many case texts appear
 * and whether the headings end in a colon. The rows themselves come from the base list model; the
 * lookups here translate a row position into the template's number or its key.
 */
#include "templates/TemplateListModel.h"

#include <QHeaderView>
#include <QTableView>

namespace qarn {
namespace {

// Columns before the case texts: 序号 and the title.
constexpr int leadingColumns = 2;
// The picker shows only the first texts, but each row still carries its whole record.
constexpr int pickerTexts = 7;

}  // namespace

TemplateListModel::TemplateListModel(Columns columns, QObject* parent)
    : RowListModel(parent), columns_(columns) {}

// With nine case texts this gives 11 columns for management and 9 for the picker.
int TemplateListModel::columns() const {
    return leadingColumns + (columns_ == Columns::Management ? static_cast<int>(caseTextFields.size()) : pickerTexts);
}

// Column 2 shows texts[0], column 3 texts[1] and so on. The row must be in the list, as it is read
// before the column is checked.
QString TemplateListModel::cellText(int row, int column) const {
    const TemplateRow& listed = rowAt(row);
    if (column == 0) return QString::number(listed.number);
    if (column == 1) return listed.record.title;
    if (column < 0 || column >= columns()) return {};
    // A cell is one line high: line breaks show as blanks.
    QString text = listed.record.texts[static_cast<std::size_t>(column - leadingColumns)];
    // The pair goes first, so "a\r\nb" becomes "a b"; replacing the bare \n first would leave the
    // \r behind.
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The heading is taken from caseTextFields without a range check, so the column must lie below
// columns().
QString TemplateListModel::columnTitle(int column) const {
    if (column == 0) return QStringLiteral("序号：");
    const QString caption =
        column == 1 ? QStringLiteral("病名")
                    : QString::fromUtf16(caseTextFields[static_cast<std::size_t>(column - leadingColumns)].heading);
    return columns_ == Columns::Picker ? caption + QStringLiteral("：") : caption;
}

int TemplateListModel::numberAt(int row) const { return inList(row) ? rowAt(row).number : 0; }

std::int64_t TemplateListModel::keyAt(int row) const { return inList(row) ? rowAt(row).key : 0; }

// This is the record number, not the row count; the two differ when the list does not start at 1.
int TemplateListModel::lastNumber() const { return rows().empty() ? 0 : rows().back().number; }

QTableView* makeTemplateList(QWidget* parent, const QString& objectName, const QString& accessibleName,
                             TemplateListModel* model) {
    auto* list = new QTableView(parent);
    list->setObjectName(objectName);
    list->setAccessibleName(accessibleName);
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->horizontalHeader()->setDefaultSectionSize(180);
    // The widths are set after setModel, because a header has no sections to resize before the
    // model supplies columns.
    list->setColumnWidth(0, 90);
    list->setColumnWidth(1, 220);
    return list;
}

}  // namespace qarn
