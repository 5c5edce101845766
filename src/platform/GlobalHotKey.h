#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

namespace qarn {

// The program-wide hot key Ctrl+Shift+comma. On X11 the key is grabbed on the root window through
// Qt's own connection; where there is no X11 (Wayland, offscreen) registration fails.
class GlobalHotKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit GlobalHotKey(QObject* parent = nullptr);
    ~GlobalHotKey() override;

    // Grabs the key; returns a nonzero identifier, or 0 when the key could not be registered
    // (another program holds it, or there is no X11).
    int registerHotKey();
    int id() const { return id_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    void pressed(int id);

private:
    void ungrab();
    int id_ = 0;
    unsigned keycode_ = 0;
};

}  // namespace qarn
