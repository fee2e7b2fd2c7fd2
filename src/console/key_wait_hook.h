// Other input the key wait serves while no key has come: standard input
// still arriving through a pipe is kept as it comes, so the view never
// waits for it. One descriptor and what to do when it is ready; none when
// fd is -1.
#pragma once

#include <functional>

struct KeyWaitHook {
    int fd = -1;
    std::function<void()> on_ready;  // the descriptor is readable (or at its end)
};
