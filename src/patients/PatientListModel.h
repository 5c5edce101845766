#pragma once

#include "patients/PatientRow.h"

#include <QAbstractTableModel>
#include <vector>

namespace qarn {

// The rows of the patient list: 姓名, 性别, 手机号, 病历号, 初次诊断.
class PatientListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { NameColumn, GenderColumn, PhoneColumn, RecordIdColumn, FirstDiagnosisColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    static QString columnTitle(int column);
    // Width in design pixels.
    static int columnWidth(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void appendRows(std::vector<PatientRow> rows);
    void replaceRows(std::vector<PatientRow> rows);
    void clear();

    // The text of one cell; empty outside the list.
    QString cell(int row, int column) const;

private:
    std::vector<PatientRow> rows_;
};

}  // namespace qarn
