#include "ui/FocusMark.h"

#include <QApplication>
#include <QFocusFrame>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

namespace qarn {
namespace {

constexpr int ringWidth = 3;

// Only the ring's width differs from the program's style.
class RingStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin) return ringWidth;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

class FocusRing : public QFocusFrame {
public:
    FocusRing() {
        setObjectName(QStringLiteral("焦点框"));
        setStyle(ringStyle());
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // The frame's mask leaves only the ring to fill.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), focusMarkColour); }

private:
    static QStyle* ringStyle() {
        static QStyle* style = [] {
            auto* ring = new RingStyle(QStyleFactory::create(QApplication::style()->name()));
            ring->setParent(qApp);
            return ring;
        }();
        return style;
    }
};

bool inPopup(const QWidget& widget) {
    return widget.window()->windowType() == Qt::Popup;
}

}  // namespace

void markFocusClearly() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // One ring for the program; it moves into the window of the focused control and dies with
    // that window, after which the next focus makes a new one.
    static QPointer<FocusRing> ring;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        if (!now || now->isWindow() || inPopup(*now)) {
            if (ring) ring->setWidget(nullptr);
            return;
        }
        if (!ring) ring = new FocusRing;
        ring->setWidget(now);
    });
}

}  // namespace qarn
