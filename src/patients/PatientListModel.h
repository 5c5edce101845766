#pragma once

#include "records/PatientRow.h"

#include "ui/RowListModel.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qarn {

// The rows of the patient list: 姓名, 性别, 手机号, 病历号, 初次诊断. A row is a patient's rowid;
// its texts are read when the row is first shown unless they came with it, so a search that finds
// half a million patients is listed at once and holds little memory.
class PatientListModel : public RowListModel<std::int64_t> {
    Q_OBJECT

public:
    enum Column { NameColumn, GenderColumn, PhoneColumn, RecordIdColumn, FirstDiagnosisColumn, ColumnCount };

    using RowListModel::RowListModel;

    static QString titleOf(int column);
    // Width in design pixels.
    static int columnWidth(int column);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The reader reads the rows whose texts did not come with them.
    void appendRows(PatientListRows rows, PatientRowReader reader);
    void replaceRows(PatientListRows rows, PatientRowReader reader);
    void clear();

    // The text of one cell; empty outside the list or when the patient is no longer there.
    QString cell(int row, int column) const;

protected:
    int columns() const override { return ColumnCount; }
    QString columnTitle(int column) const override { return titleOf(column); }
    QString cellText(int row, int column) const override { return cell(row, column); }

private:
    void keepTexts(PatientListRows& rows);
    // The texts of a listed row, read when first wanted.
    const PatientRow& textsAt(int row) const;

    PatientRowReader reader_;
    // The texts read so far, by rowid; dropped when they grow beyond what a few screens show.
    mutable std::unordered_map<std::int64_t, PatientRow> texts_;
};

}  // namespace qarn
