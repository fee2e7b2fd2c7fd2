// A flash is a message that lasts one key code: the code is taken through
// the session, so the key loop and every wait see the same queue.
#include "app/session.h"

void Session::wait_before_end() {
    status.set_message("Please wait...");
    console.present();
    if (spool.receiving() && !spool.wait_for_end(console))
        while (console.keys_waiting() > 0) read_code();
    // A member is unpacked here; a key pressed meanwhile (not one typed
    // ahead) stops it, and stays queued.
    if (unpack_more) {
        const std::size_t typed_ahead = console.keys_waiting();
        while (unpack_more() && !(console.key_ready() && console.keys_waiting() > typed_ahead)) {
        }
    }
}

void Session::flash(const char* text) {
    status.set_message(text);
    read_code();
    status.clear_message();
}
