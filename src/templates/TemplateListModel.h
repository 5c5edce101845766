#pragma once

#include "records/TemplateStore.h"

#include <QAbstractTableModel>
#include <vector>

class QTableView;
class QWidget;

namespace qarn {

// The listed templates of TemplateWindow and TemplatePickerWindow, page after page: 序号, the
// title, then the case texts (all nine in the management list, the first seven in the picker,
// which still hands over all nine).
class TemplateListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Columns { Management, Picker };

    explicit TemplateListModel(Columns columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void appendRows(std::vector<TemplateRow> rows);
    void replaceRows(std::vector<TemplateRow> rows);
    void clear();

    // The number in the first column of a row; 0 outside the list.
    int numberAt(int row) const;
    // The number of the last row; 0 for an empty list.
    int lastNumber() const;

private:
    Columns columns_;
    std::vector<TemplateRow> rows_;
};

// The list view over a model: whole rows, one line each, read-only.
QTableView* makeTemplateList(QWidget* parent, const QString& objectName, const QString& accessibleName,
                             TemplateListModel* model);

}  // namespace qarn
