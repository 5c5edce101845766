#include "phrases/PhraseListModel.h"

namespace qarn {

int PhraseListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PhraseListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PhraseListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    const PhraseRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
        case NumberColumn:
            return QString::number(index.row() + 1);
        case BodyPartColumn:
            return bodyPartName(row.location);
        case PhraseColumn:
            return row.text;
        default:
            return {};
    }
}

QVariant PhraseListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
        case NumberColumn:
            return QStringLiteral("序号");
        case BodyPartColumn:
            return QStringLiteral("部位");
        case PhraseColumn:
            return QStringLiteral("短语");
        default:
            return {};
    }
}

void PhraseListModel::setRows(std::vector<PhraseRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

}  // namespace qarn
