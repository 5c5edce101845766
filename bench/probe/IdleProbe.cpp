// Loaded into a program with LD_PRELOAD: when the program's main window is shown and its event
// loop is about to wait for input, with the start-up doctor timer fired, it writes the monotonic
// time and the resident memory to the file named by QARN_BENCH_PROBE_OUT and ends the process.
// A message box that comes up instead is written as "modal <text>". With QARN_BENCH_PROBE_SETTLE_MS
// it lets the program go on that many milliseconds more (its idle work, such as building indexes)
// before it takes the resident memory; the time is still that of the first idle moment.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

long residentKilobytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kilobytes = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) kilobytes = std::strtol(line + 6, nullptr, 10);
    }
    std::fclose(status);
    return kilobytes;
}

void finish(const QByteArray& line, int code) {
    if (const char* path = std::getenv("QARN_BENCH_PROBE_OUT")) {
        if (std::FILE* out = std::fopen(path, "w")) {
            std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), out);
            std::fclose(out);
        }
    }
    // No clean shutdown: the measurement is taken, and the program's exit steps are not under test.
    std::_Exit(code);
}

// The program's start-up ends with the one-shot doctor timer 时钟_添加医师; a window without it
// (the empty window) has nothing to wait for. The timer is watched from the first look on, as it
// may be started only after the window was shown.
bool doctorCheckDone(QMainWindow* main) {
    auto* doctorTimer = main->findChild<QTimer*>(QStringLiteral("时钟_添加医师"));
    if (!doctorTimer) return true;
    static QPointer<QTimer> watched;
    static bool fired = false;
    if (watched != doctorTimer) {
        watched = doctorTimer;
        fired = false;
        QObject::connect(doctorTimer, &QTimer::timeout, [] { fired = true; });
    }
    return fired;
}

void checkIdle() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        finish("modal " + (box ? box->text().toUtf8() : modal->objectName().toUtf8()) + "\n", 3);
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(widget);
        if (!main) continue;
        const bool startupDone = doctorCheckDone(main);
        if (!main->isVisible() || !main->windowHandle() || !main->windowHandle()->isExposed()) continue;
        if (!startupDone) return;
        static bool idleSeen = false;
        if (idleSeen) return;
        idleSeen = true;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long nanoseconds = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
        const char* settle = std::getenv("QARN_BENCH_PROBE_SETTLE_MS");
        const int settleMilliseconds = settle ? std::atoi(settle) : 0;
        auto report = [nanoseconds] {
            finish(QByteArray::number(nanoseconds) + ' ' + QByteArray::number(residentKilobytes()) + '\n', 0);
        };
        if (settleMilliseconds <= 0) report();
        QTimer::singleShot(settleMilliseconds, report);
        return;
    }
}

// Sees the first events of the application, by which time its event dispatcher exists.
class Watcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &checkIdle);
            QCoreApplication::instance()->removeEventFilter(this);
        }
        return QObject::eventFilter(watched, event);
    }
};

void installWatcher() {
    QCoreApplication::instance()->installEventFilter(new Watcher);
}

struct Install {
    Install() { qAddPreRoutine(&installWatcher); }
} install;

}  // namespace
