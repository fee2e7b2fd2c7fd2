// The binary runs at all: without a file name, on a standard input that is
// a device (never the test runner's own), it prints the usage text and ends
// with status 0.
#include <gtest/gtest.h>

#include "tmux_harness.h"

TEST(Smoke, UsageExitsZero) {
    const CommandResult r = run_command({HUEPAGER_BINARY});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("usage: HUEPAGER [/c] [/t] <filename>\n"), std::string::npos) << r.out;
}
