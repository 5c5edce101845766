/* Prints the X11 CLIPBOARD selection as UTF-8 text, for the end-to-end tests to read what the
   program copied. Exits 1 when no owner answers within three seconds. Usage: read_clipboard */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>

/* Waits for the server's answer; a failed one gives XCB_ATOM_NONE. */
static xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return result;
}

int main(void) {
    xcb_connection_t* connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    /* The owner delivers the text as a property on a window of the requester, so one is needed,
       though it is not mapped. */
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, NULL);
    const xcb_atom_t clipboard = atom(connection, "CLIPBOARD");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    const xcb_atom_t property = atom(connection, "QARN_CLIPBOARD");
    xcb_convert_selection(connection, window, clipboard, utf8, property, XCB_CURRENT_TIME);
    /* Polling does not send buffered requests, so without the flush the owner might not be asked. */
    xcb_flush(connection);

    /* 1 means still waiting, 2 an answer without text and 0 text printed. 2 ends the loop early
       and becomes exit code 1. */
    int status = 1;
    /* 150 rounds of 20 ms make up the three seconds. */
    const struct timespec pause = {0, 20 * 1000 * 1000};
    for (int waited = 0; waited < 150 && status == 1; ++waited) {
        xcb_generic_event_t* event;
        while ((event = xcb_poll_for_event(connection)) != NULL) {
            /* The top bit marks an event sent by another client, as the owner's answer is, so it
               is masked off before comparing. */
            if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
                const xcb_selection_notify_event_t* notify = (const xcb_selection_notify_event_t*)event;
                status = 2;
                if (notify->property != XCB_ATOM_NONE) {
                    /* The length counts four-byte units, so up to 4 MiB are read. */
                    xcb_get_property_reply_t* reply = xcb_get_property_reply(
                        connection, xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                     1 << 20),
                        NULL);
                    if (reply) {
                        fwrite(xcb_get_property_value(reply), 1, (size_t)xcb_get_property_value_length(reply), stdout);
                        status = 0;
                        free(reply);
                    }
                }
            }
            free(event);
        }
        if (status == 1) nanosleep(&pause, NULL);
    }
    xcb_disconnect(connection);
    return status == 0 ? 0 : 1;
}
