#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

class QSystemTrayIcon;

namespace qarn {

// While a modal window is open Qt drops the mouse input of every other window of the program, and
// the X11 tray icon is such a window: a click would neither hide nor show the program, and its menu
// would not open. This filter reads the icon's own button presses before Qt does while a modal
// window is open and turns them into what the icon does otherwise. With no modal window, or where
// the tray is no X11 window (a StatusNotifierItem over D-Bus, Windows), Qt handles the icon alone.
class TrayDuringModal : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit TrayDuringModal(QSystemTrayIcon& icon);
    ~TrayDuringModal() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // What a press of the given X11 button (1 left, 2 middle, 3 right) at a global position does.
    void pressed(int button, const QPoint& globalPosition);

private:
    QPointer<QSystemTrayIcon> icon_;
    quint32 lastPressTime_ = 0;
    int lastPressButton_ = 0;
};

}  // namespace qarn
