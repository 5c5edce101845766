/*
 * Claims a key combination from the X server and turns its presses into the pressed signal.
 * Registration looks up the keycode, grabs it once per lock-key state and then installs the object
 * as a native event filter, through which the presses arrive. keycode_ marks that there are grabs
 * to release, while id_ marks a completed registration. Without XCB support in the build,
 * registration returns 0 and the filter passes every event on.
 */
#include "platform/GlobalHotKey.h"

#include <QGuiApplication>

#ifdef QARN_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#endif

namespace qarn {
namespace {
#ifdef QARN_HAVE_XCB
constexpr xcb_keysym_t commaKeysym = 0x2c;  // XK_comma
constexpr uint16_t hotKeyModifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
// The key must work with Caps Lock and Num Lock (Mod2) on or off, so each combination is grabbed.
constexpr uint16_t lockCombinations[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr int hotKeyIdentifier = 0xBFFF;  // any nonzero number serves

// Null when there is no application object or when Qt runs on a platform other than X11. The
// connection belongs to Qt and must not be closed here.
xcb_connection_t* x11Connection() {
    if (!qGuiApp) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Takes the first screen's root; a server listing no screens gives XCB_WINDOW_NONE, which
    // registration treats as failure.
    return screens.rem ? screens.data->root : xcb_window_t{XCB_WINDOW_NONE};
}

// The keycode that produces the comma, from the server's keyboard mapping.
xcb_keycode_t keycodeOf(xcb_connection_t* connection, xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Keycodes run from 8 to 255, so the count always fits the request's byte.
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
    if (!reply) return 0;
    // Zero can stand for "not found" because valid keycodes start at 8.
    xcb_keycode_t found = 0;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply);
    const int perKeycode = reply->keysyms_per_keycode;
    for (int key = 0; key < count && !found; ++key) {
        for (int level = 0; level < perKeycode; ++level) {
            // The reply is one flat array with perKeycode entries per key. With 7 entries each and
            // a min_keycode of 8, key 51 at level 0 is index 357 and yields keycode 59.
            if (keysyms[key * perKeycode + level] == keysym) {
                found = static_cast<xcb_keycode_t>(setup->min_keycode + key);
                break;
            }
        }
    }
    std::free(reply);
    return found;
}
#endif
}  // namespace

GlobalHotKey::GlobalHotKey(QObject* parent) : QObject(parent) {}

GlobalHotKey::~GlobalHotKey() {
    ungrab();
}

int GlobalHotKey::registerHotKey() {
#ifdef QARN_HAVE_XCB
    // A repeated call keeps the existing grabs and does not install the filter again.
    if (id_) return id_;
    xcb_connection_t* connection = x11Connection();
    if (!connection) return 0;
    const xcb_window_t root = rootWindow(connection);
    const xcb_keycode_t keycode = keycodeOf(connection, commaKeysym);
    if (root == XCB_WINDOW_NONE || keycode == 0) return 0;
    bool grabbed = true;
    for (uint16_t locks : lockCombinations) {
        xcb_void_cookie_t cookie = xcb_grab_key_checked(connection, 1, root, hotKeyModifiers | locks, keycode,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // The check waits for the server's answer, so a refusal is known here instead of arriving
        // later as an event. The error is allocated by xcb and must be freed.
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            std::free(error);
            grabbed = false;  // another program holds the key
        }
    }
    // Set before the outcome is examined, because ungrab does nothing while it is zero and a
    // partly successful set of grabs would stay behind.
    keycode_ = keycode;
    if (!grabbed) {
        ungrab();
        return 0;
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    id_ = hotKeyIdentifier;
    return id_;
#else
    return 0;
#endif
}

void GlobalHotKey::ungrab() {
#ifdef QARN_HAVE_XCB
    if (keycode_ == 0) return;
    // The application object may already be gone when the destructor runs.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    if (xcb_connection_t* connection = x11Connection()) {
        const xcb_window_t root = rootWindow(connection);
        for (uint16_t locks : lockCombinations) {
            xcb_ungrab_key(connection, static_cast<xcb_keycode_t>(keycode_), root, hotKeyModifiers | locks);
        }
        // xcb buffers requests, so without the flush the key could stay grabbed until something
        // else is sent.
        xcb_flush(connection);
    }
    keycode_ = 0;
    id_ = 0;
#endif
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) {
    Q_UNUSED(result);
#ifdef QARN_HAVE_XCB
    if (id_ == 0 || eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; masking it makes 0x82 count as 2, a key
    // press.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS) return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    // Lock bits are dropped so that Caps Lock and Num Lock do not matter, but Alt is kept so that
    // Ctrl+Shift+Alt+comma does not match.
    const uint16_t modifiers = key->state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1);
    if (key->detail != keycode_ || modifiers != hotKeyModifiers) return false;
    Q_EMIT pressed(id_);
    // True ends the event's handling, so Qt does not also deliver it as an ordinary key press.
    return true;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    return false;
#endif
}

}  // namespace qarn
