/*
 * Repositions registered controls after their parent changes size. attach fixes the reference
 * size, add stores each control's rectangle, and apply passes both with the size change to
 * anchoredRect. Call attach before add, since attaching clears the entries, and register controls
 * while the parent still has the attached size, or their rectangles and the reference size will
 * not match.
 */
#include "ui/LayoutAnchors.h"

#include <algorithm>

namespace qarn {

void LayoutAnchors::attach(QWidget* parent, bool reset) {
    // Without reset the call does nothing, even if another parent is passed.
    if (!reset) return;
    parent_ = parent;
    attachedSize_ = parent ? parent->size() : QSize();
    entries_.clear();
}

void LayoutAnchors::add(QWidget* control, const Anchors& anchors) {
    if (!control) return;
    Entry entry{control, anchors, control->geometry()};
    // indexOf counts from 1 so that 0 can mean absent; hence the minus one when indexing.
    if (int index = indexOf(control)) {
        entries_[index - 1] = entry;
    } else {
        entries_.push_back(entry);
    }
}

void LayoutAnchors::registerControl(QWidget* control, bool left, bool top, bool right, bool bottom, int minimumWidth,
                                    int minimumHeight) {
    add(control, Anchors{left, top, right, bottom, minimumWidth, minimumHeight});
}

void LayoutAnchors::remove(QWidget* control) {
    std::erase_if(entries_, [control](const Entry& entry) { return entry.control == control; });
}

void LayoutAnchors::apply() {
    if (!parent_) return;
    const QSize current = parent_->size();
    // The difference is from the attached size, not the last one: attached at 800 wide and now
    // 900, dW is 100 however many steps led there.
    const int dW = current.width() - attachedSize_.width();
    const int dH = current.height() - attachedSize_.height();
    for (const Entry& entry : entries_) {
        // The QPointer turns null when its control is destroyed, so such an entry is skipped.
        if (!entry.control) continue;
        entry.control->setGeometry(anchoredRect(entry.rectangle, entry.anchors, dW, dH));
        entry.control->update();
    }
}

int LayoutAnchors::indexOf(const QWidget* control) const {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [control](const Entry& entry) { return entry.control == control; });
    return found == entries_.end() ? 0 : static_cast<int>(found - entries_.begin()) + 1;
}

QRect LayoutAnchors::rectangleOf(const QWidget* control) const {
    const int index = indexOf(control);
    return index ? entries_[index - 1].rectangle : QRect();
}

}  // namespace qarn
