/* Asks an X11 window to close as a window manager's close button does (WM_DELETE_WINDOW), for the
   end-to-end tests, which run without a window manager. Usage: close_window <window id> */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

/* Asks the server for the number of a name, creating it if it does not exist yet. A failed reply
   becomes XCB_ATOM_NONE, and free() accepts the null pointer. */
static xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return result;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <window id>\n", argv[0]);
        return 2;
    }
    /* Base 0 takes hexadecimal as well as decimal: 0x20 and 32 name the same window. */
    const xcb_window_t window = (xcb_window_t)strtoul(argv[1], NULL, 0);
    xcb_connection_t* connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) return 1;

    xcb_client_message_event_t event;
    memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    /* An empty event mask sends the event to the client that created the window. Waiting for the
       checked result also means the server has handled the request before the connection is
       closed. */
    xcb_void_cookie_t cookie =
        xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, (const char*)&event);
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    const int failed = error != NULL || event.type == XCB_ATOM_NONE;
    free(error);
    xcb_disconnect(connection);
    return failed;
}
