/*
 * Renders one line on a fresh session and checks its glyphs and attributes there.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

TEST(Smoke, RendersALine) {
    auto s = fresh_session();
    EXPECT_EQ(s->renderer.render_line("Hi\n", 0), 0);
    EXPECT_EQ(row_trimmed(s->console, 0), "Hi");
    EXPECT_EQ(attr_at(s->console, 0, 0), 7);
    EXPECT_EQ(attr_at(s->console, 0, 2), 0);
}
