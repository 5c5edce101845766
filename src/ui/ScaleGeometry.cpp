/*
 * Works out new rectangles from old ones in integer arithmetic and keeps no state. Both scaling
 * functions round through mulDivRound; fitting and anchoring only shift and clamp edges.
 */
#include "ui/ScaleGeometry.h"

#include <QtGlobal>
#include <cstdint>

namespace qarn {

int mulDivRound(int value, int numerator, int denominator) {
    // A zero denominator gives -1, as the Windows function MulDiv does.
    if (denominator == 0) return -1;
    // The product of two ints can exceed an int, so it is formed in 64 bits.
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = product < 0 ? -product : product;
    const std::int64_t divisor = denominator < 0 ? -static_cast<std::int64_t>(denominator) : denominator;
    // Rounding the magnitude half up rounds the signed result half away from zero.
    const std::int64_t rounded = (magnitude + divisor / 2) / divisor;
    return static_cast<int>(negative ? -rounded : rounded);
}

QRect scaledChildRect(const QRect& rect, int numerator, int denominator) {
    return QRect(mulDivRound(rect.x(), numerator, denominator), mulDivRound(rect.y(), numerator, denominator),
                 mulDivRound(rect.width(), numerator, denominator), mulDivRound(rect.height(), numerator, denominator));
}

QRect scaledTopLevelRect(const QRect& outer, const QSize& client, int numerator, int denominator) {
    // Outer 816 and client 800 at 3/2 give 16 + 1200 = 1216, and x then moves left by 200.
    const int width = (outer.width() - client.width()) + mulDivRound(client.width(), numerator, denominator);
    const int height = (outer.height() - client.height()) + mulDivRound(client.height(), numerator, denominator);
    // Integer division truncates toward zero, which is the rule for the centring shift.
    const int x = outer.x() - (width - outer.width()) / 2;
    const int y = outer.y() - (height - outer.height()) / 2;
    return QRect(x, y, width, height);
}

QRect fittedToArea(const QRect& outer, const QRect& available) {
    if (!available.isValid()) return outer;
    // Shrinking comes first, so that moving the rectangle to one edge cannot push it past the
    // opposite one.
    QRect fitted(outer.topLeft(), outer.size().boundedTo(available.size()));
    if (fitted.right() > available.right()) fitted.moveRight(available.right());
    if (fitted.bottom() > available.bottom()) fitted.moveBottom(available.bottom());
    if (fitted.left() < available.left()) fitted.moveLeft(available.left());
    if (fitted.top() < available.top()) fitted.moveTop(available.top());
    return fitted;
}

QRect anchoredRect(const QRect& recorded, const Anchors& anchors, int dW, int dH) {
    // Windows-style edges: right and bottom lie one past the last pixel, so width = right - left.
    int left = recorded.x();
    int top = recorded.y();
    int right = left + recorded.width();
    int bottom = top + recorded.height();
    // With x 10, width 100 and dW 50, both anchors give 10 to 160, right alone 60 to 160, and left
    // alone or neither 10 to 110.
    if (anchors.left || anchors.right) {
        if (anchors.right) right += dW;
        if (!anchors.left) left = right - recorded.width();
    }
    if (anchors.top || anchors.bottom) {
        if (anchors.bottom) bottom += dH;
        if (!anchors.top) top = bottom - recorded.height();
    }
    // The minimum also catches a width turned negative by a much smaller parent. It grows to the
    // right from the left edge, even for a control anchored only on the right.
    if (right - left < anchors.minimumWidth) right = left + anchors.minimumWidth;
    if (bottom - top < anchors.minimumHeight) bottom = top + anchors.minimumHeight;
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace qarn
