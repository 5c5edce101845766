#pragma once

#include "records/PhraseStore.h"

#include <QAbstractTableModel>
#include <vector>

namespace qarn {

// The settings window's list: 序号 (the record number, as numbered when the list was built),
// 部位 and 短语, one row per stored phrase in record order.
class PhraseListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { NumberColumn, BodyPartColumn, PhraseColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setRows(std::vector<PhraseRow> rows);

private:
    std::vector<PhraseRow> rows_;
};

}  // namespace qarn
