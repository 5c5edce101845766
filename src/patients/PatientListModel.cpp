#include "patients/PatientListModel.h"

#include <iterator>

namespace qarn {

QString PatientListModel::columnTitle(int column) {
    switch (column) {
        case NameColumn:
            return QStringLiteral("姓名");
        case GenderColumn:
            return QStringLiteral("性别");
        case PhoneColumn:
            return QStringLiteral("手机号");
        case RecordIdColumn:
            return QStringLiteral("病历号");
        case FirstDiagnosisColumn:
            return QStringLiteral("初次诊断");
        default:
            return {};
    }
}

int PatientListModel::columnWidth(int column) {
    switch (column) {
        case NameColumn:
            return 200;
        case GenderColumn:
            return 150;
        case PhoneColumn:
            return 350;
        case RecordIdColumn:
            return 400;
        case FirstDiagnosisColumn:
            return 1024;
        default:
            return 0;
    }
}

int PatientListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PatientListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PatientListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return cell(index.row(), index.column());
}

QVariant PatientListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return columnTitle(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void PatientListModel::appendRows(std::vector<PatientRow> rows) {
    if (rows.empty()) return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

void PatientListModel::replaceRows(std::vector<PatientRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void PatientListModel::clear() {
    replaceRows({});
}

QString PatientListModel::cell(int row, int column) const {
    if (row < 0 || row >= rowCount()) return {};
    const PatientRow& patient = rows_[static_cast<size_t>(row)];
    switch (column) {
        case NameColumn:
            return patient.name;
        case GenderColumn:
            return patient.gender;
        case PhoneColumn:
            return patient.phone;
        case RecordIdColumn:
            return patient.medicalRecordId;
        case FirstDiagnosisColumn:
            return patient.firstDiagnosis;
        default:
            return {};
    }
}

}  // namespace qarn
