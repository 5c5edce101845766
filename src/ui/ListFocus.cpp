/*
 * Recognises focus that came by keyboard and gives a list without a selection a selected row.
 */
#include "ui/ListFocus.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace qarn {

bool isKeyboardFocus(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

void selectCurrentRowIfNone(QAbstractItemView& list) {
    QItemSelectionModel* selection = list.selectionModel();
    const QAbstractItemModel* model = list.model();
    if (!selection || !model || list.selectionMode() == QAbstractItemView::NoSelection) return;
    // An existing selection is left alone, and an empty list has no row to select.
    if (selection->hasSelection() || model->rowCount(list.rootIndex()) == 0) return;
    QModelIndex row = selection->currentIndex();
    // Rows are counted and taken under the view's root index, which need not be the model's top
    // level.
    if (!row.isValid()) row = model->index(0, 0, list.rootIndex());
    if (!(model->flags(row) & Qt::ItemIsSelectable)) return;
    QItemSelectionModel::SelectionFlags command = QItemSelectionModel::ClearAndSelect;
    // Extends the selection across all columns when the list selects by rows.
    if (list.selectionBehavior() == QAbstractItemView::SelectRows) command |= QItemSelectionModel::Rows;
    selection->setCurrentIndex(row, command);
}

}  // namespace qarn
