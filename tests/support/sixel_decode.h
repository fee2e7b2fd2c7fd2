// A sixel image decoded for the tests as a terminal would draw it: the
// colour registers it defines (in percentages), the six-pixel columns, runs,
// carriage returns and new lines; pixels never drawn stay 0.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sixel_decode {

// Pixels are 0xRRGGBB row by row, at the size the caller asked for rather than one read from the
// data. valid turns true only once the closing ESC backslash has been met.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    int registers_defined = 0;  // how many colour definitions it holds
    bool valid = false;
};

inline Image decode(const std::string& bytes, int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    std::size_t at = bytes.find("\x1bP");
    if (at == std::string::npos) return image;
    at = bytes.find('q', at);
    if (at == std::string::npos) return image;
    ++at;
    std::map<int, uint32_t> registers;
    uint32_t colour = 0;
    int x = 0, band = 0;
    // Reads decimal digits and moves the index past them; with no digit there it returns 0 and
    // stays put.
    const auto number = [&](std::size_t& i) {
        int n = 0;
        while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') n = n * 10 + (bytes[i++] - '0');
        return n;
    };
    const auto put = [&](char c, int count) {
        // The six low bits are one column, lowest bit on top: 'A' is 65 - 63 = 2, so only the
        // second row of the band is drawn, which in band 2 is y = 13. Clear bits leave earlier
        // pixels as they were.
        const int bits = c - '?';
        for (int k = 0; k < count; ++k, ++x)
            for (int b = 0; b < 6; ++b) {
                const int y = band * 6 + b;
                if ((bits & (1 << b)) != 0 && x < width && y < height)
                    image.pixels[static_cast<std::size_t>(y) * width + x] = colour;
            }
    };
    while (at < bytes.size()) {
        const char c = bytes[at];
        if (c == '\x1b') {
            image.valid = bytes.compare(at, 2, "\x1b\\") == 0;
            break;
        }
        if (c == '"') {  // raster attributes
            ++at;
            for (int k = 0; k < 4; ++k) {
                number(at);
                if (at < bytes.size() && bytes[at] == ';') ++at;
            }
        } else if (c == '#') {
            ++at;
            const int n = number(at);
            if (at < bytes.size() && bytes[at] == ';') {
                int v[4] = {};
                for (int k = 0; k < 4 && at < bytes.size() && bytes[at] == ';'; ++k) {
                    ++at;
                    v[k] = number(at);
                }
                const auto channel = [](int percent) { return static_cast<uint32_t>((percent * 255 + 50) / 100); };
                // v[0], the colour space, is passed over and the rest taken as RGB percentages: 67
                // becomes (67 * 255 + 50) / 100 = 171.
                registers[n] = channel(v[1]) << 16 | channel(v[2]) << 8 | channel(v[3]);
                ++image.registers_defined;
            }
            // Defining a register also selects it; a number never defined selects 0, black.
            colour = registers[n];
        } else if (c == '!') {
            ++at;
            const int count = number(at);
            put(bytes[at++], count);
        } else if (c == '$') {
            // Back to the left in the same band, so that another colour can be drawn over it.
            x = 0;
            ++at;
        } else if (c == '-') {
            x = 0;
            ++band;
            ++at;
        } else if (c >= '?' && c <= '~') {
            put(c, 1);
            ++at;
        } else {
            ++at;
        }
    }
    return image;
}

}  // namespace sixel_decode
