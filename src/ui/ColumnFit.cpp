#include "ui/ColumnFit.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <numeric>

namespace qarn {
namespace {

class ColumnFitter : public QObject {
public:
    ColumnFitter(QTableView& view, std::vector<int> widths)
        : QObject(&view), view_(view), viewport_(view.viewport()), widths_(std::move(widths)) {
        view.horizontalHeader()->setStretchLastSection(true);
        viewport_->installEventFilter(this);
        fit();
    }

protected:
    // The viewport is compared as kept: while the list is being destroyed it still sends events
    // through here, and the list may no longer be asked for anything.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == viewport_ && event->type() == QEvent::Resize) fit();
        return false;
    }

private:
    void fit() {
        QHeaderView* header = view_.horizontalHeader();
        const int count = static_cast<int>(widths_.size());
        if (header->count() <= count) return;
        const int designed = std::accumulate(widths_.begin(), widths_.end(), 0);
        // The stretched last column never goes below the header's default section size.
        const int last = std::max(header->sectionSizeHint(count), header->defaultSectionSize());
        const int room = view_.viewport()->width() - last;
        const double factor = room >= designed || designed == 0 ? 1.0 : std::max(0.0, double(room) / designed);
        for (int column = 0; column < count; ++column) {
            const int width = int(widths_[static_cast<std::size_t>(column)] * factor);
            view_.setColumnWidth(column, std::max(width, header->sectionSizeHint(column)));
        }
    }

    QTableView& view_;
    QObject* viewport_;
    std::vector<int> widths_;
};

}  // namespace

void keepColumnsInView(QTableView& view, std::vector<int> designedWidths) {
    new ColumnFitter(view, std::move(designedWidths));
}

}  // namespace qarn
