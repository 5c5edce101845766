#pragma once

#include "records/PhraseStore.h"
#include "ui/RowListModel.h"

#include <cstdint>

namespace qarn {

// The settings window's list: 序号 (the record number, as numbered when the list was built),
// 部位 and 短语, one row per stored phrase in record order.
class PhraseListModel : public RowListModel<PhraseRow> {
    Q_OBJECT

public:
    enum Column { NumberColumn, BodyPartColumn, PhraseColumn, ColumnCount };

    using RowListModel::RowListModel;

    // The stable id of the phrase in a row; 0 outside the list.
    std::int64_t keyAt(int row) const;

protected:
    int columns() const override { return ColumnCount; }
    QString columnTitle(int column) const override;
    QString cellText(int row, int column) const override;
};

}  // namespace qarn
