#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <iterator>
#include <utility>
#include <vector>

namespace qarn {

// A read-only table of rows in list order, for the lists that are filled page by page or all at
// once: rows are appended, replaced or cleared; a subclass gives each cell's text (reading it
// lazily if it likes) and the column titles.
template <typename Row>
class RowListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns(); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
        return cellText(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns())
            return columnTitle(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    void appendRows(std::vector<Row> rows) {
        if (rows.empty()) return;
        const int first = rowCount();
        beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
        rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        endInsertRows();
    }
    void replaceRows(std::vector<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    void clear() { replaceRows({}); }

protected:
    virtual int columns() const = 0;
    virtual QString columnTitle(int column) const = 0;
    // The text of a cell of a row inside the list.
    virtual QString cellText(int row, int column) const = 0;

    // The row at a place inside the list.
    const Row& rowAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    bool inList(int row) const { return row >= 0 && row < rowCount(); }
    const std::vector<Row>& rows() const { return rows_; }

private:
    std::vector<Row> rows_;
};

}  // namespace qarn
