#include "ui/ScreenFit.h"

#include "ui/NarrowArrangements.h"
#include "ui/ScaleGeometry.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMargins>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace qarn {
namespace {

QRect& areaForTesting() {
    static QRect area;
    return area;
}

// The window manager's frame is known only once the window is on the screen; until then room is kept
// for a usual title bar and border, so that the frame it adds later does not leave the screen.
QMargins frameMargins(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect client = window.geometry();
    if (outer != client) {
        return {client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                outer.bottom() - client.bottom()};
    }
    return {4, 32, 4, 4};
}

// The least client size the window's controls need, its layout brought up to date first.
QSize leastClientSize(QWidget& window) {
    if (window.layout()) window.layout()->activate();
    return window.minimumSizeHint().expandedTo(window.minimumSize());
}

bool fitsInto(const QSize& size, const QSize& room) {
    return size.width() <= room.width() && size.height() <= room.height();
}

// Scrolls the whole control into view, not only its text cursor as QScrollArea::ensureWidgetVisible
// does for a text box; a control larger than the area shows its top left part.
void showWhole(QScrollArea& scroll, QWidget& control) {
    const QRect rect(control.mapTo(scroll.widget(), QPoint(0, 0)), control.size());
    constexpr int margin = 8;
    const QSize view = scroll.viewport()->size();
    const int xMargin = std::min(rect.width() / 2 + margin, view.width() / 2);
    const int yMargin = std::min(rect.height() / 2 + margin, view.height() / 2);
    scroll.ensureVisible(rect.left() + std::min(rect.width() / 2, xMargin),
                         rect.top() + std::min(rect.height() / 2, yMargin), xMargin, yMargin);
}

// The last resort for a screen smaller than the window's controls need: its content moves into a
// scroll area, so that nothing lies out of reach. A main window keeps its own arrangement. Controls
// placed by hand that reach past `roomWidth` (with the scroll bar beside them) narrow as far as their
// text lets them, so that the area need not scroll sideways.
void scrollContent(QWidget& window, int roomWidth = 0) {
    if (qobject_cast<QMainWindow*>(&window)) return;
    auto* inner = new QWidget;
    if (QLayout* content = window.layout()) {
        inner->setLayout(content);  // takes the layout and its controls from the window
    } else {
        // Controls placed by hand keep their places, moved left to a small margin, and the area
        // scrolls over all of them.
        constexpr int margin = 8;
        const QRect used = window.childrenRect();
        const QPoint shift(std::min(0, margin - used.left()), 0);
        const QObjectList children = window.children();  // a copy: moving a control changes the list
        for (QObject* object : children) {
            auto* child = qobject_cast<QWidget*>(object);
            if (!child || child->isWindow()) continue;
            const bool hidden = child->isHidden();
            child->setParent(inner);
            child->move(child->pos() + shift);
            child->setVisible(!hidden);
        }
        int right = used.right() + 1 + shift.x();
        const int scrollBar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window);
        const int roomRight = roomWidth - scrollBar - margin;
        if (roomWidth > 0 && right > roomRight) {
            for (QWidget* control : inner->findChildren<QWidget*>()) {
                const int overflow = control->mapTo(inner, QPoint(control->width(), 0)).x() - roomRight;
                const int least = std::max(control->minimumSizeHint().width(), control->minimumWidth());
                if (overflow > 0 && control->width() - overflow >= least)
                    control->resize(control->width() - overflow, control->height());
            }
            right = 0;
            for (QWidget* control : inner->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                right = std::max(right, control->geometry().right() + 1);
        }
        inner->setMinimumSize(right + margin, used.bottom() + 1 + margin);
    }
    auto* scroll = new QScrollArea(&window);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Tab goes from control to control as before. The area follows the focus, however it moves (Tab,
    // Alt and a letter, Enter moving on, the program itself), so that the focused control is in view.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(inner);
    QObject::connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget*, QWidget* now) {
        if (now && scroll->widget() && scroll->widget()->isAncestorOf(now)) showWhole(*scroll, *now);
    });
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

constexpr const char* narrowWhenGrownKey = "qarnNarrowWhenGrown";

// Controls shown later (buttons that come with a chosen visit) can make a fitted window need more
// width again; then it takes its next narrower arrangements and keeps within the screen.
class NarrowWhenGrown : public QObject {
public:
    explicit NarrowWhenGrown(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::LayoutRequest && !busy_) {
            busy_ = true;
            narrowIfGrown();
            busy_ = false;
        }
        return false;
    }

private:
    void narrowIfGrown() {
        const QRect area = availableScreenArea(window_);
        if (!area.isValid()) return;
        const QSize room = area.marginsRemoved(frameMargins(window_)).size();
        if (!narrowUntil(window_, [this, &room] { return leastClientSize(window_).width() > room.width(); })) return;
        if (window_.width() > room.width()) window_.resize(room.width(), window_.height());
    }

    QWidget& window_;
    bool busy_ = false;
};

}  // namespace

QRect availableScreenArea(const QWidget& window) {
    if (areaForTesting().isValid()) return areaForTesting();
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

void setAvailableScreenAreaForTesting(const QRect& area) {
    areaForTesting() = area;
}

void fitIntoScreen(QWidget& window, const QRect& wantedOuter) {
    const QRect area = availableScreenArea(window);
    const QSize frameExtra = window.frameGeometry().size() - window.size();
    QSize client = wantedOuter.size() - frameExtra;
    if (area.isValid()) {
        const QMargins frame = frameMargins(window);
        const QSize room = area.marginsRemoved(frame).size();
        // Narrower arrangements first, so that the window scrolls up and down at most, not sideways.
        narrowUntil(window, [&window, &room] { return leastClientSize(window).width() > room.width(); });
        if (!window.property(narrowWhenGrownKey).toBool()) {
            window.setProperty(narrowWhenGrownKey, true);
            new NarrowWhenGrown(window);
        }
        if (!fitsInto(leastClientSize(window), room)) scrollContent(window);
        client = client.boundedTo(room).expandedTo(leastClientSize(window));
        const QRect outer = fittedToArea(QRect(wantedOuter.topLeft(), client.grownBy(frame)), area);
        window.move(outer.topLeft());
    } else {
        window.move(wantedOuter.topLeft());
    }
    window.resize(client);
}

void keepDesignedSize(QWidget& window, const QSize& designed) {
    const QRect area = availableScreenArea(window);
    const QMargins frame = frameMargins(window);
    if (!area.isValid() || fitsInto(designed, area.marginsRemoved(frame).size())) {
        window.setFixedSize(designed);
        return;
    }
    scrollContent(window, area.marginsRemoved(frame).width());
    // As wide as the content with the scroll bar beside it, so that it need not scroll sideways too.
    const int scrollBar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window);
    const auto* scroll = window.findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    const int contentWidth = scroll && scroll->widget() ? scroll->widget()->minimumWidth() : 0;
    const QSize wanted(std::max(designed.width(), contentWidth) + scrollBar, designed.height());
    fitIntoScreen(window, QRect(window.pos(), wanted.grownBy(frame)));
}

}  // namespace qarn
