/*
 * Supplies the list's titles, widths and cell texts while the rows themselves are only rowids.
 * Texts that arrive with the rowids go into texts_ through keepTexts; for the others, cell goes
 * through textsAt, which asks reader_. texts_ is a limited cache, and dropped texts are read again
 * when needed.
 */
#include "patients/PatientListModel.h"

#include <iterator>

namespace qarn {

QString PatientListModel::titleOf(int column) {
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

QVariant PatientListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Titles start at the left, where the column's texts start: centred in the 1024-pixel last column,
    // "初次诊断" would sit beyond the visible part of the list.
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return RowListModel::headerData(section, orientation, role);
}

namespace {
constexpr std::size_t mostTextsKept = 4096;
}  // namespace

void PatientListModel::keepTexts(PatientListRows& rows) {
    // Differing counts mean the rowids came without their texts, which are then left to textsAt.
    if (rows.rows.size() != rows.rowids.size()) return;
    // Emptied as a whole before adding: 4090 kept and 20 new would make 4110, so only the 20
    // remain.
    if (texts_.size() + rows.rows.size() > mostTextsKept) texts_.clear();
    for (std::size_t k = 0; k < rows.rowids.size(); ++k) texts_[rows.rowids[k]] = std::move(rows.rows[k]);
}

void PatientListModel::appendRows(PatientListRows rows, PatientRowReader reader) {
    reader_ = std::move(reader);
    // The texts are stored while rows.rowids still holds its values; the next line moves them
    // away.
    keepTexts(rows);
    RowListModel::appendRows(std::move(rows.rowids));
}

void PatientListModel::replaceRows(PatientListRows rows, PatientRowReader reader) {
    reader_ = std::move(reader);
    texts_.clear();
    keepTexts(rows);
    RowListModel::replaceRows(std::move(rows.rowids));
}

void PatientListModel::clear() {
    texts_.clear();
    RowListModel::clear();
}

// The returned reference lasts until texts_ is next emptied, so a caller must copy what it needs
// before asking for another row.
const PatientRow& PatientListModel::textsAt(int row) const {
    const std::int64_t rowid = rowAt(row);
    auto found = texts_.find(rowid);
    if (found != texts_.end()) return found->second;
    if (texts_.size() >= mostTextsKept) texts_.clear();
    std::optional<PatientRow> read = reader_ ? reader_(rowid) : std::nullopt;
    // A patient that cannot be read is kept as an empty row too, so repainting does not ask the
    // reader again while the entry lasts.
    return texts_.emplace(rowid, read ? std::move(*read) : PatientRow{}).first->second;
}

QString PatientListModel::cell(int row, int column) const {
    if (!inList(row)) return {};
    const PatientRow& patient = textsAt(row);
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
