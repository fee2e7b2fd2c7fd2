// Cells a canvas test expects, written out by hand: a glyph and attribute at
// a row and column, and runs of glyphs in one attribute joined with +.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Cell {
    int row;
    int column;
    uint8_t glyph;
    uint8_t attr;
};

// Glyphs `text` drawn from (row, column) on in one attribute.
inline std::vector<Cell> run(int row, int column, const std::string& text, uint8_t attr) {
    std::vector<Cell> cells;
    for (std::size_t i = 0; i < text.size(); ++i)
        cells.push_back({row, column + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr});
    return cells;
}

inline std::vector<Cell> operator+(std::vector<Cell> a, const std::vector<Cell>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
