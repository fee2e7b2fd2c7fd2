// The view's size on every terminal height: the table of the design, row by
// row, with and without /2.
#include <gtest/gtest.h>

#include "app/screen_size.h"

TEST(ScreenSize, EveryTerminalHeight) {
    struct Case {
        int terminal_rows;
        bool force_25_lines;
        int console_rows;
        int text_rows;
    };
    const Case cases[] = {
        {200, false, 50, 49}, {51, false, 50, 49}, {50, false, 50, 49},
        {200, true, 25, 24},  {50, true, 25, 24},
        {49, false, 49, 48},  {40, false, 40, 39}, {26, false, 26, 25},
        {49, true, 25, 24},   {40, true, 25, 24},  {26, true, 25, 24},
        {25, false, 25, 24},  {25, true, 25, 24},
        {24, false, 24, 23},  {24, true, 24, 23},
        {3, false, 3, 2},     {3, true, 3, 2},
        // Too small for a line of text and the status row: refused.
        {2, false, 0, 0},     {1, true, 0, 0},     {0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.terminal_rows) + (c.force_25_lines ? " rows with /2" : " rows"));
        const ScreenSize size = screen_size(c.terminal_rows, c.force_25_lines);
        EXPECT_EQ(size.console_rows, c.console_rows);
        EXPECT_EQ(size.text_rows, c.text_rows);
    }
}
