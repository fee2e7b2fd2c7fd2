#include <gtest/gtest.h>

#include "ansi/line_renderer.h"
#include "console/text_console.h"
#include "support/test_support.h"

TEST(Smoke, RendersALine) {
    fresh_viewer();
    EXPECT_EQ(render_line("Hi\n", 0), 0);
    EXPECT_EQ(row_trimmed(0), "Hi");
    EXPECT_EQ(attr_at(0, 0), 7);
    EXPECT_EQ(attr_at(0, 2), 0);
}
