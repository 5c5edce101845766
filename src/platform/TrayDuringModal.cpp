#include "platform/TrayDuringModal.h"

#include <QApplication>
#include <QMenu>
#include <QPoint>
#include <QSystemTrayIcon>
#include <QWidget>

#ifdef QARN_HAVE_XCB
#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>
#endif

namespace qarn {
namespace {

// The icon's window is Qt's own widget of that class; it is looked up afresh, because the tray
// host may make Qt create it again.
bool isTrayIconWindow(quintptr windowId) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (window->inherits("QSystemTrayIconSys") && window->internalWinId() == windowId) return true;
    }
    return false;
}

#ifdef QARN_HAVE_XCB
// The start of the input extension's button press as the connection hands it over (the server's
// 32-byte header, the full sequence number, then the rest); only what is read here.
constexpr uint16_t inputButtonPress = 4;
struct InputButtonPress {
    uint8_t responseType;
    uint8_t extension;
    uint16_t sequence;
    uint32_t length;
    uint16_t eventType;
    uint16_t deviceId;
    uint32_t time;
    uint32_t detail;
    uint32_t root;
    uint32_t event;
    uint32_t child;
    uint32_t fullSequence;
    int32_t rootX;
    int32_t rootY;
};

uint8_t inputExtensionOpcode() {
    static const uint8_t opcode = [] {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection) return uint8_t(0);
        static const char name[] = "XInputExtension";
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, sizeof name - 1, name), nullptr);
        const uint8_t found = reply && reply->present ? reply->major_opcode : 0;
        free(reply);
        return found;
    }();
    return opcode;
}
#endif

}  // namespace

TrayDuringModal::TrayDuringModal(QSystemTrayIcon& icon) : QObject(&icon), icon_(&icon) {
    if (QCoreApplication* application = QCoreApplication::instance()) application->installNativeEventFilter(this);
}

TrayDuringModal::~TrayDuringModal() {
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeNativeEventFilter(this);
}

void TrayDuringModal::pressed(int button, const QPoint& globalPosition) {
    if (!icon_) return;
    if (button == 1) {
        Q_EMIT icon_->activated(QSystemTrayIcon::Trigger);
    } else if (button == 2) {
        Q_EMIT icon_->activated(QSystemTrayIcon::MiddleClick);
    } else if (button == 3) {
        // A menu is a pop-up, which a modal window does not block.
        if (QMenu* menu = icon_->contextMenu()) menu->popup(globalPosition);
        Q_EMIT icon_->activated(QSystemTrayIcon::Context);
    }
}

bool TrayDuringModal::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) {
    Q_UNUSED(result);
#ifdef QARN_HAVE_XCB
    if (eventType != "xcb_generic_event_t" || !QApplication::activeModalWidget()) return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & ~0x80;
    quint32 window = 0;
    quint32 time = 0;
    int button = 0;
    QPoint position;
    if (type == XCB_BUTTON_PRESS) {
        auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
        window = press->event;
        time = press->time;
        button = press->detail;
        position = QPoint(press->root_x, press->root_y);
    } else if (type == XCB_GE_GENERIC) {
        // Qt takes the mouse through the X input extension where the server has it.
        auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
        if (generic->extension != inputExtensionOpcode() || generic->event_type != inputButtonPress) return false;
        auto* press = reinterpret_cast<InputButtonPress*>(event);
        window = press->event;
        time = press->time;
        button = int(press->detail);
        // 16.16 fixed point.
        position = QPoint(press->rootX >> 16, press->rootY >> 16);
    } else {
        return false;
    }
    if (!isTrayIconWindow(window)) return false;
    // The server may report one press both ways, with the same time.
    if (time == lastPressTime_ && button == lastPressButton_) return true;
    lastPressTime_ = time;
    lastPressButton_ = button;
    // Qt still handles an input-extension press after this filter. Acting once it has dropped the
    // press as blocked keeps it from taking the press for a click of its own when the action has
    // hidden the modal window.
    QMetaObject::invokeMethod(
        this, [this, button, position] { pressed(button, position); }, Qt::QueuedConnection);
    return true;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    return false;
#endif
}

}  // namespace qarn
