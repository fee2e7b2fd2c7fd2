// The status row of a pane's screen read by its fields, as the pages place
// them on the bottom row of an 80x25 pane.
#pragma once

#include <string>

#include "tmux_harness.h"

// Columns 16 to 61, trimmed: a message or the indicators.
inline std::string status_area(const PaneScreen& s) {
    std::string row = s.text(24);
    row.resize(80, ' ');  // a row not drawn yet reads as blanks
    std::string area = row.substr(15, 46);
    area.erase(area.find_last_not_of(' ') + 1);
    return area;
}

// Columns 75 to 80, trimmed: the percentage.
inline std::string percent_field(const PaneScreen& s) {
    std::string row = s.text(24);
    row.resize(80, ' ');
    std::string field = row.substr(74);
    field.erase(field.find_last_not_of(' ') + 1);
    return field;
}
