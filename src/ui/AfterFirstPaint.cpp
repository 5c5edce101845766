/*
 * Runs a callback one time, from a zero-delay timer queued when a paint event reaches the window
 * or from the one-second fallback timer, whichever fires first. The watcher is a child of the
 * window, so destroying the window earlier drops the work.
 */
#include "ui/AfterFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace qarn {
namespace {

constexpr int unpaintedWindowMs = 1000;

class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget& window, std::function<void()> work) : QObject(&window), work_(std::move(work)) {
        window.installEventFilter(this);
        QTimer::singleShot(unpaintedWindowMs, this, [this] { run(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Seen before the paint itself; the work is queued behind it.
        if (event->type() == QEvent::Paint) QTimer::singleShot(0, this, [this] { run(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void run() {
        if (done_) return;
        done_ = true;
        parent()->removeEventFilter(this);
        // Held in a local because the work may destroy the window, and with it this watcher and
        // its members.
        const std::function<void()> work = std::move(work_);
        deleteLater();
        work();
    }

    std::function<void()> work_;
    bool done_ = false;
};

}  // namespace

void afterFirstPaint(QWidget& window, std::function<void()> work) {
    new FirstPaintWatcher(window, std::move(work));
}

}  // namespace qarn
