/*
 * Measures a sample text in the box's current font and sets the box's minimum width from it, again
 * after each font or style change. The event filter that does this is a child of the box, so it is
 * deleted with it.
 */
#include "ui/WholeTextWidth.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <utility>

namespace qarn {
namespace {

class TextWidthKeeper : public QObject {
public:
    TextWidthKeeper(QLineEdit& box, QString widest)
        : QObject(&box), box_(box), widest_(std::move(widest)), designedWidth_(box.minimumWidth()) {
        update();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &box_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) update();
        // Not consumed: the box must still handle the change itself.
        return false;
    }

private:
    void update() {
        QStyleOptionFrame option;
        option.initFrom(&box_);
        option.lineWidth = box_.hasFrame() ? box_.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box_) : 0;
        const QMargins margins = box_.textMargins();
        // The box keeps 2 pixels inside its frame on either side of the text.
        const int textWidth = QFontMetrics(box_.font()).horizontalAdvance(widest_) + 4 + margins.left() + margins.right();
        const QSize contents(textWidth, box_.minimumSizeHint().height());
        // The style adds its frame to the contents: a text 180 wide without text margins asks for
        // 184 here, and the result is the outer width.
        const int needed = box_.style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, &box_).width();
        box_.setMinimumWidth(qMax(designedWidth_, needed));
    }

    QLineEdit& box_;
    QString widest_;
    // The minimum width found at construction stays the floor, so a later smaller font can lower
    // the minimum again, but not below it.
    int designedWidth_;
};

}  // namespace

void keepWideEnoughFor(QLineEdit& box, const QString& widest) {
    box.installEventFilter(new TextWidthKeeper(box, widest));
}

const QString& widestIdCardNumber() {
    // 8 is among the widest digits of the program's fonts.
    static const QString widest(18, QLatin1Char('8'));
    return widest;
}

}  // namespace qarn
