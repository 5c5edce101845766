#pragma once

#include "ui/ScaleGeometry.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace qarn {

// Keeps controls of one parent in place when the parent's client area is resized: each registered
// control follows the edges it is anchored to, starting every time from the rectangle it had when it
// was registered, so repeated resizing never accumulates rounding.
class LayoutAnchors {
public:
    // With reset: remember the parent and its current client size, and forget every entry.
    void attach(QWidget* parent, bool reset = true);
    QWidget* parent() const { return parent_; }

    // Records the control's current rectangle; a control registered again replaces its entry.
    void add(QWidget* control, const Anchors& anchors);
    void registerControl(QWidget* control, bool left = true, bool top = true, bool right = true, bool bottom = true,
                         int minimumWidth = 0, int minimumHeight = 0);
    void remove(QWidget* control);
    void clear() { entries_.clear(); }

    // Moves every registered control for the parent's current client size.
    void apply();

    // 1-based position of the control's entry, 0 when it is not registered.
    int indexOf(const QWidget* control) const;
    QRect rectangleOf(const QWidget* control) const;

private:
    struct Entry {
        QPointer<QWidget> control;
        Anchors anchors;
        QRect rectangle;
    };
    QPointer<QWidget> parent_;
    QSize attachedSize_;
    std::vector<Entry> entries_;
};

}  // namespace qarn
