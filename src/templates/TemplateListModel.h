#pragma once

#include "records/TemplateStore.h"
#include "ui/RowListModel.h"

#include <cstdint>
#include <vector>

class QTableView;
class QWidget;

namespace qarn {

// The listed templates of TemplateWindow and TemplatePickerWindow, page after page: 序号, the
// title, then the case texts (all nine in the management list, the first seven in the picker,
// which still hands over all nine).
class TemplateListModel : public RowListModel<TemplateRow> {
    Q_OBJECT

public:
    enum class Columns { Management, Picker };

    explicit TemplateListModel(Columns columns, QObject* parent = nullptr);

    // The number in the first column of a row; 0 outside the list.
    int numberAt(int row) const;
    // The stable id of the template in a row; 0 outside the list.
    std::int64_t keyAt(int row) const;
    // The number of the last row; 0 for an empty list.
    int lastNumber() const;

protected:
    int columns() const override;
    QString columnTitle(int column) const override;
    QString cellText(int row, int column) const override;

private:
    Columns columns_;
};

// The list view over a model: whole rows, one line each, read-only.
QTableView* makeTemplateList(QWidget* parent, const QString& objectName, const QString& accessibleName,
                             TemplateListModel* model);

}  // namespace qarn
