#include "app/BottomRow.h"

#include "app/MainWindow.h"

#include <QPushButton>
#include <QRect>
#include <algorithm>
#include <iterator>

namespace qarn {

void keepBottomRowApart(const MainWindowControls& controls) {
    QPushButton* const row[] = {controls.addCase, controls.editPatient, controls.deletePatient, controls.printDisposal};
    QPushButton* loadMore = controls.loadMore;
    if (!loadMore || std::any_of(std::begin(row), std::end(row), [](QPushButton* b) { return !b; })) return;
    const int gap = std::max(8, row[1]->x() - (row[0]->x() + row[0]->width())) / 2;
    const int start = row[0]->x();
    const int rowEnd = row[3]->x() + row[3]->width();
    if (loadMore->x() >= rowEnd + gap) return;

    const int loadMoreRight = loadMore->x() + loadMore->width();
    const int loadMoreWidth = std::min(loadMore->width(), loadMore->minimumSizeHint().width() + 2 * gap);
    const double factor = double(loadMoreRight - loadMoreWidth - gap - start) / double(rowEnd - start);
    QRect planned[std::size(row)];
    int previousRight = start - gap;
    for (std::size_t i = 0; i < std::size(row); ++i) {
        QPushButton* button = row[i];
        const int left = std::max(previousRight + gap, start + int((button->x() - start) * factor));
        const int width = std::max(button->minimumSizeHint().width(), int(button->width() * factor));
        planned[i] = QRect(left, button->y(), width, button->height());
        previousRight = left + width;
    }
    const int left = previousRight + gap;
    // A window too narrow for every caption keeps the plain anchoring: squeezing would not help.
    if (loadMoreRight - left < loadMore->minimumSizeHint().width()) return;
    for (std::size_t i = 0; i < std::size(row); ++i) row[i]->setGeometry(planned[i]);
    loadMore->setGeometry(left, loadMore->y(), loadMoreRight - left, loadMore->height());
}

}  // namespace qarn
