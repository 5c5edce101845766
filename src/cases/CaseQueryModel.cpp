/*
 * Lists query results by keeping the row ids and record numbers of the whole result and reading
 * the texts only when a cell asks for them. data() goes through cell(), which answers the number
 * column from memory and the text columns through rowAt(), where missing texts are fetched in
 * blocks with reader_ and kept in texts_. The cache is keyed by row position, so replaceRows()
 * exchanges ids, reader and cache together inside one model reset; otherwise old texts would
 * appear beside new cases.
 */
#include "cases/CaseQueryModel.h"

#include <algorithm>

namespace qarn {
namespace {

constexpr int rowsReadTogether = 64;
constexpr std::size_t mostTextsKept = 4096;

}  // namespace

QString CaseQueryModel::columnTitle(int column) {
    switch (column) {
        case NameColumn:
            return QStringLiteral("姓名");
        case VisitDateColumn:
            return QStringLiteral("就诊日期");
        case DiagnosisColumn:
            return QStringLiteral("诊断");
        case PhoneColumn:
            return QStringLiteral("手机号");
        case RecordIdColumn:
            return QStringLiteral("病历号");
        case RecordNoColumn:
            return QStringLiteral("指针");
        default:
            return {};
    }
}

int CaseQueryModel::columnWidth(int column) {
    switch (column) {
        case NameColumn:
            return 150;
        case VisitDateColumn:
            return 300;
        case DiagnosisColumn:
            return 420;
        case PhoneColumn:
            return 210;
        case RecordIdColumn:
            return 320;
        case RecordNoColumn:
            return 100;
        default:
            return 0;
    }
}

// A valid parent means a cell of this flat table, and cells have no children.
int CaseQueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.rowids.size());
}

int CaseQueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CaseQueryModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return cell(index.row(), index.column());
}

QVariant CaseQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return columnTitle(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void CaseQueryModel::replaceRows(CaseQueryRows rows, CaseQueryRowReader reader) {
    beginResetModel();
    rows_ = std::move(rows);
    reader_ = std::move(reader);
    texts_.clear();
    endResetModel();
}

void CaseQueryModel::clear() {
    replaceRows({}, nullptr);
}

// The row must lie inside the list, which cell() checks beforehand. The reference points into
// texts_ and ends when the cache is cleared, which a later call may do, so callers copy what they
// need at once.
const CaseQueryRow& CaseQueryModel::rowAt(int row) const {
    auto found = texts_.find(row);
    if (found != texts_.end()) return found->second;
    // Clearing happens before the block is read, so the requested row cannot be dropped with the
    // old ones. With 4032 texts kept another 64 still fit; with 4033 the cache starts afresh.
    if (texts_.size() + rowsReadTogether > mostTextsKept) texts_.clear();
    // The rows around it are about to be shown too: read them in the same pass.
    const int first = row - row % rowsReadTogether;
    // Row 130 gives a block from 128 up to but not including 192, or up to 150 when the list has
    // only 150 rows.
    const int last = std::min(first + rowsReadTogether, rowCount());
    std::vector<int> wanted;
    std::vector<std::int64_t> rowids;
    for (int r = first; r < last; ++r) {
        if (texts_.count(r) != 0) continue;
        wanted.push_back(r);
        rowids.push_back(rows_.rowids[static_cast<std::size_t>(r)]);
    }
    // Answers are matched to rows by position, so the reader must keep the order of the ids it is
    // given. Without a reader every wanted row counts as unanswered.
    std::vector<std::optional<CaseQueryRow>> read = reader_ ? reader_(rowids) : decltype(read)(rowids.size());
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        // A row without an answer is stored as blank, so repainting does not ask for it again
        // while the cache lasts.
        texts_[wanted[k]] = k < read.size() && read[k] ? std::move(*read[k]) : CaseQueryRow{};
    }
    return texts_[row];
}

QString CaseQueryModel::cell(int row, int column) const {
    if (row < 0 || row >= rowCount()) return {};
    if (column == RecordNoColumn) return QString::number(recordNoAt(row));
    const CaseQueryRow& shown = rowAt(row);
    switch (column) {
        case NameColumn:
            return shown.name;
        case VisitDateColumn:
            return shown.visitDate;
        case DiagnosisColumn:
            return shown.diagnosis;
        case PhoneColumn:
            return shown.phone;
        case RecordIdColumn:
            return shown.medicalRecordId;
        default:
            return {};
    }
}

std::int64_t CaseQueryModel::keyAt(int row) const {
    if (row < 0 || row >= rowCount()) return 0;
    return rows_.rowids[static_cast<std::size_t>(row)];
}

int CaseQueryModel::recordNoAt(int row) const {
    if (row < 0 || row >= rowCount()) return 0;
    return rows_.recordNos[static_cast<std::size_t>(row)];
}

}  // namespace qarn
