// A flash is a message that lasts one key code: the code is taken through
// the session, so the key loop and every wait see the same queue.
#include "app/session.h"

void Session::flash(const char* text) {
    status.set_message(text);
    read_code();
    status.clear_message();
}
