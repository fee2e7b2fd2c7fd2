// The view uses the whole window up to 50 rows, the status row always at its
// bottom; /2 keeps a terminal of more than 25 rows to the PC's 25. A
// terminal of fewer than 3 rows cannot show a line of text and a status row.
#include "app/screen_size.h"

#include <algorithm>

#include "common/types.h"

ScreenSize screen_size(int terminal_rows, bool force_25_lines) {
    constexpr int PC_ROWS = 25;
    if (terminal_rows < 3) return {};
    int rows = std::min(terminal_rows, MAX_SCREEN_ROWS);
    if (force_25_lines) rows = std::min(rows, PC_ROWS);
    return {rows, static_cast<int16_t>(rows - 1)};
}
