#pragma once

#include "records/CaseQuery.h"

#include <QAbstractTableModel>
#include <unordered_map>

namespace qarn {

// The rows of the advanced query's list: 姓名, 就诊日期, 诊断, 手机号, 病历号, 指针. A row is a case's
// rowid with its record number; its texts are read, a few dozen rows at a time, when it is first
// shown, so that a year of cases is listed at once.
class CaseQueryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        NameColumn,
        VisitDateColumn,
        DiagnosisColumn,
        PhoneColumn,
        RecordIdColumn,
        RecordNoColumn,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    static QString columnTitle(int column);
    // Width in design pixels.
    static int columnWidth(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void replaceRows(CaseQueryRows rows, CaseQueryRowReader reader);
    void clear();

    // The text of one cell as shown; empty outside the list.
    QString cell(int row, int column) const;
    // The case's record number in `cases` (its 指针 cell); 0 outside the list.
    int recordNoAt(int row) const;
    // The stable id of the case in a row; 0 outside the list.
    std::int64_t keyAt(int row) const;

private:
    const CaseQueryRow& rowAt(int row) const;

    CaseQueryRows rows_;
    CaseQueryRowReader reader_;
    // The texts read so far, by row; dropped when they grow beyond what a few screens show.
    mutable std::unordered_map<int, CaseQueryRow> texts_;
};

}  // namespace qarn
