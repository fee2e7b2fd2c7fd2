// Synthetic art for the canvas benchmarks, made the way scene art is: rows
// of exactly the canvas width with no line ends, every cell a glyph or
// skipped by a cursor-forward run, and a colour change every few glyphs
// (ESC[0;1;33;44m and shorter forms). Deterministic, so runs compare.
#pragma once

#include <cstdint>
#include <string>

inline std::string dense_art(std::size_t bytes, int width) {
    static const char GLYPHS[] = "\xDB\xDC\xDF\xB0\xB1\xB2 \xDB\xFE.:oO#\xDD\xDE";
    std::string out;
    out.reserve(bytes + 64);
    uint32_t seed = 0x2545F491u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int column = 0;
    while (out.size() < bytes) {
        const uint32_t r = next();
        const int room = width - column;
        int n = 1 + static_cast<int>(next() % 8);
        if (n > room) n = room;
        if (r % 5 == 0) {
            out += "\x1b[" + std::to_string(n) + "C";
        } else {
            if (r % 5 == 1) {
                out += "\x1b[0;";
                if (r & 0x100) out += "1;";
                out += "3";
                out += static_cast<char>('0' + (r >> 9) % 8);
                out += ";4";
                out += static_cast<char>('0' + (r >> 12) % 8);
                out += "m";
            } else if (r % 5 == 2) {
                out += "\x1b[3";
                out += static_cast<char>('0' + (r >> 9) % 8);
                out += "m";
            } else if (r % 5 == 3) {
                out += "\x1b[1;4";
                out += static_cast<char>('0' + (r >> 9) % 8);
                out += "m";
            }
            for (int i = 0; i < n; ++i) out += GLYPHS[(r >> (i * 3 % 24)) % 16];
        }
        column += n;
        if (column == width) column = 0;
    }
    return out;
}
