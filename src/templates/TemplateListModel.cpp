#include "templates/TemplateListModel.h"

#include <QHeaderView>
#include <QTableView>

namespace qarn {
namespace {

// Columns before the case texts: 序号 and the title.
constexpr int leadingColumns = 2;
constexpr int pickerTexts = 7;

}  // namespace

TemplateListModel::TemplateListModel(Columns columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns) {}

int TemplateListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TemplateListModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return leadingColumns + (columns_ == Columns::Management ? static_cast<int>(caseTextFields.size()) : pickerTexts);
}

QVariant TemplateListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    const TemplateRow& row = rows_[static_cast<std::size_t>(index.row())];
    if (index.column() == 0) return QString::number(row.number);
    if (index.column() == 1) return row.record.title;
    // A cell is one line high: line breaks show as blanks.
    QString text = row.record.texts[static_cast<std::size_t>(index.column() - leadingColumns)];
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QVariant TemplateListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const bool picker = columns_ == Columns::Picker;
    QString caption;
    if (section == 0) return QStringLiteral("序号：");
    if (section == 1) {
        caption = QStringLiteral("病名");
    } else {
        caption = QString::fromUtf16(caseTextFields[static_cast<std::size_t>(section - leadingColumns)].heading);
    }
    return picker ? caption + QStringLiteral("：") : caption;
}

void TemplateListModel::appendRows(std::vector<TemplateRow> rows) {
    if (rows.empty()) return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

void TemplateListModel::replaceRows(std::vector<TemplateRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void TemplateListModel::clear() {
    replaceRows({});
}

int TemplateListModel::numberAt(int row) const {
    return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)].number : 0;
}

int TemplateListModel::lastNumber() const {
    return rows_.empty() ? 0 : rows_.back().number;
}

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
    list->setColumnWidth(0, 90);
    list->setColumnWidth(1, 220);
    return list;
}

}  // namespace qarn
