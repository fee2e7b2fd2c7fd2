// Other input the key wait serves while no key has come: standard input
// still arriving through a pipe is kept as it comes, so the view never
// waits for it. One descriptor and one plain function; none when fd is -1.
#pragma once

struct KeyWaitHook {
    int fd = -1;
    void (*on_ready)() = nullptr;  // the descriptor is readable (or at its end)
};

inline KeyWaitHook key_wait_hook;
