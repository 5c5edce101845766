#include "app/BottomRow.h"

#include "app/MainWindow.h"
#include "ui/RowFlow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QTableView>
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

bool wrapRowsWhenNarrow(const MainWindowControls& c, int clientWidth) {
    if (!c.phoneLabel || !c.searchBox || !c.patientList || !c.loadMore || !c.addCase) return true;
    const int left = c.phoneLabel->x();
    const int right = clientWidth - left;
    // First narrower buttons and search box on one line each, as long as a mobile number fits the box;
    // only then more lines, which the patient list pays for.
    constexpr int gap = 8;
    const int phoneWidth = c.searchBox->fontMetrics().horizontalAdvance(QStringLiteral("13800001111")) + 24;
    int above = 0;
    if (!compactRow({c.phoneLabel, c.searchBox, c.searchButton, c.newCase, c.advancedQuery}, left, right, gap,
                    c.searchBox, phoneWidth)) {
        above = wrapRowDown({{c.phoneLabel, c.searchBox}, {c.searchButton}, {c.newCase}, {c.advancedQuery}}, left,
                            right, gap);
    }
    int below = 0;
    const QRect loadMore = c.loadMore->geometry();
    if (compactRow({c.addCase, c.editPatient, c.deletePatient, c.printDisposal, c.loadMore}, left, right, gap)) {
        // Narrowed, 加载更多 keeps to the right edge as anchored.
        if (c.loadMore->geometry() != loadMore) c.loadMore->move(right - c.loadMore->width(), c.loadMore->y());
    } else {
        below = wrapRowUp({{c.addCase}, {c.editPatient}, {c.deletePatient}, {c.printDisposal}, {c.loadMore}}, left,
                          right, gap);
    }
    if (above == 0 && below == 0) return true;
    const QRect list = c.patientList->geometry();
    // A window too small to leave the list its least height (as anchored) is better left as it is.
    constexpr int leastListHeight = 100;
    if (list.height() - above - below < leastListHeight) return false;
    c.patientList->setGeometry(list.x(), list.y() + above, list.width(), list.height() - above - below);
    return true;
}

}  // namespace qarn
