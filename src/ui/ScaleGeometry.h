#pragma once

#include <QRect>
#include <QSize>

// Geometry of display scaling and resize anchoring, without widgets, so it can be checked in plain tests.
namespace qarn {

// value × numerator / denominator rounded to the nearest integer, halves away from zero.
int mulDivRound(int value, int numerator, int denominator);

// A child control's new rectangle in its parent's client coordinates.
QRect scaledChildRect(const QRect& rect, int numerator, int denominator);

// A top-level window's new outer rectangle: the frame (outer minus client) keeps its size, the client
// area is scaled, and the centre stays where it was (the shift truncated toward zero).
QRect scaledTopLevelRect(const QRect& outer, const QSize& client, int numerator, int denominator);

// A window rectangle made to fit into the screen's available area: shrunk to it when larger, then moved
// inside it.
QRect fittedToArea(const QRect& outer, const QRect& available);

// How one registered control follows its parent's size.
struct Anchors {
    bool left = true;
    bool top = true;
    bool right = true;
    bool bottom = true;
    int minimumWidth = 0;
    int minimumHeight = 0;
};

// The control's rectangle for a parent whose client size changed by (dW, dH) since it was attached,
// always computed from the rectangle recorded at registration.
QRect anchoredRect(const QRect& recorded, const Anchors& anchors, int dW, int dH);

}  // namespace qarn
