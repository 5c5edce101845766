/*
 * Builds the Tab chain by walking the widget tree depth first, then links neighbouring entries
 * with QWidget::setTabOrder. In each container the layout is walked before the children no layout
 * holds, so those come last there. The set of seen widgets carries over from the layout pass to
 * the position pass, which keeps a widget from entering the chain twice.
 */
#include "ui/TabOrder.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLayout>
#include <QList>
#include <QPlainTextEdit>
#include <QRect>
#include <QSet>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

namespace qarn {
namespace {

// A widget with a focus proxy hands its focus on, so it is no stop itself; the walk goes on into
// its children instead.
bool takesTab(const QWidget& widget) {
    return (widget.focusPolicy() & Qt::TabFocus) && !widget.focusProxy();
}

// Items of a layout in reading order: a grid by row and column, a box in its direction.
QList<QLayoutItem*> itemsAsSeen(QLayout& layout) {
    QList<QLayoutItem*> items;
    for (int i = 0; i < layout.count(); ++i) items.append(layout.itemAt(i));
    if (auto* grid = qobject_cast<QGridLayout*>(&layout)) {
        const auto cell = [grid](int index) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            return std::pair{row, column};
        };
        QList<int> order;
        for (int i = 0; i < grid->count(); ++i) order.append(i);
        // Pairs compare by row first, then column: (0,1) comes before (1,0). The stable sort
        // leaves items that start in the same cell in the order they were added.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cell(a) < cell(b); });
        items.clear();
        for (int i : order) items.append(grid->itemAt(i));
    } else if (auto* box = qobject_cast<QBoxLayout*>(&layout)) {
        // Items come in the order they were added, so a right-to-left box given A, B, C shows C,
        // B, A and has to be reversed.
        if (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop) {
            std::reverse(items.begin(), items.end());
        }
    }
    return items;
}

// Widgets placed by position: rows of widgets that share some height, top to bottom, each row
// from left to right.
QList<QWidget*> byPosition(QList<QWidget*> widgets) {
    std::stable_sort(widgets.begin(), widgets.end(),
                     [](QWidget* a, QWidget* b) { return a->geometry().center().y() < b->geometry().center().y(); });
    QList<QWidget*> ordered;
    for (qsizetype start = 0; start < widgets.size();) {
        const QRect first = widgets[start]->geometry();
        qsizetype end = start + 1;
        // Each candidate is compared with the row's first widget, not with its neighbour. With
        // spans 10-29, 25-54 and 50-69, the second joins the first, but the third starts a new row
        // although it overlaps the second.
        while (end < widgets.size() && widgets[end]->geometry().top() <= first.bottom() &&
               first.top() <= widgets[end]->geometry().bottom()) {
            ++end;
        }
        QList<QWidget*> row = widgets.mid(start, end - start);
        std::stable_sort(row.begin(), row.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        ordered.append(row);
        start = end;
    }
    return ordered;
}

class ReadingOrder {
public:
    QList<QWidget*> chain;

    void visitChildren(QWidget& container) {
        if (QLayout* layout = container.layout()) visitLayout(*layout);
        QList<QWidget*> unplaced;
        for (QWidget* child : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A child that is a window of its own stays out of this window's chain.
            if (!child->isWindow() && !seen_.contains(child)) unplaced.append(child);
        }
        for (QWidget* child : byPosition(unplaced)) visit(*child);
    }

private:
    void visitLayout(QLayout& layout) {
        for (QLayoutItem* item : itemsAsSeen(layout)) {
            if (QWidget* widget = item->widget()) {
                visit(*widget);
            } else if (QLayout* inner = item->layout()) {
                // A nested layout is read in place, before the next item of the outer one; a
                // spacer has neither widget nor layout and is skipped.
                visitLayout(*inner);
            }
        }
    }
    void visit(QWidget& widget) {
        if (widget.isWindow() || seen_.contains(&widget)) return;
        // Marked before the descent, and for plain containers too, so that the position pass does
        // not take a container the layout pass has already walked.
        seen_.insert(&widget);
        // A control's own parts (a list's scroll bars, an editable list's line) are its business.
        if (takesTab(widget)) {
            chain.append(&widget);
            return;
        }
        visitChildren(widget);
    }

    QSet<QWidget*> seen_;
};

}  // namespace

void orderTabsAsSeen(QWidget& window) {
    ReadingOrder order;
    order.visitChildren(window);
    // Links run from front to back, each placing a control right after the one before it. A chain
    // of fewer than two controls changes nothing.
    for (qsizetype i = 1; i < order.chain.size(); ++i) QWidget::setTabOrder(order.chain[i - 1], order.chain[i]);
}

void letTabLeaveBoxesAndLists(QWidget& window) {
    for (QTextEdit* box : window.findChildren<QTextEdit*>()) box->setTabChangesFocus(true);
    for (QPlainTextEdit* box : window.findChildren<QPlainTextEdit*>()) box->setTabChangesFocus(true);
    // The arrow keys move within a list; Tab would walk every cell of a table first.
    for (QAbstractItemView* list : window.findChildren<QAbstractItemView*>()) list->setTabKeyNavigation(false);
}

}  // namespace qarn
