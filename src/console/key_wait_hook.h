// The other input the wait serves while no key has come: standard input
// still arriving through a pipe is kept as it comes, so the view never
// waits for it. Its descriptor and what takes what has arrived; none when
// fd is -1.
#pragma once

#include <functional>

struct KeyWaitHook {
    int fd = -1;
    // The descriptor is readable (or at its end): true while the input goes on.
    std::function<bool()> on_ready;
};
