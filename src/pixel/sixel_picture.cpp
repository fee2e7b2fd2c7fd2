// The pixels are turned into register numbers here (the colours are few and
// known exactly), and libsixel only writes them out: it is given a palette
// and indexed pixels, so it never quantises or dithers.
#include "pixel/sixel_picture.h"

#include <sixel/sixel.h>
#include <unordered_map>
#include <vector>

namespace {

// Converts RGB pixels to palette indexes in one pass, builds the palette from the colours met, and
// has libsixel encode both into a string. Registers are handed out in scan order, so once 256 are
// taken, a later colour borrows an existing one. The libsixel objects are released on each path
// that created them.
constexpr int MAX_REGISTERS = 256;

int append_bytes(char* data, int size, void* to) {
    static_cast<std::string*>(to)->append(data, static_cast<std::size_t>(size));
    return size;
}

// Squared distance between two 0xRRGGBB colours. No root is needed since results are only
// compared, and the largest, 3 * 255 * 255 = 195075, fits an int.
int distance(uint32_t a, uint32_t b) {
    const int dr = static_cast<int>(a >> 16) - static_cast<int>(b >> 16);
    const int dg = static_cast<int>(a >> 8 & 0xFF) - static_cast<int>(b >> 8 & 0xFF);
    const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

}  // namespace

std::string sixel_image(const uint8_t* rgb, int width, int height) {
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<uint8_t> indexes(count);
    std::vector<uint32_t> colours;
    std::unordered_map<uint32_t, uint8_t> index_of;
    // No 24-bit colour has the top byte set, so the first pixel can't match and goes through the
    // lookup.
    uint32_t last = 0xFF000000;
    uint8_t last_index = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t colour = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
        // A run of one colour skips the hash lookup and reuses last_index.
        if (colour != last) {
            const auto found = index_of.find(colour);
            if (found != index_of.end()) {
                last_index = found->second;
            } else if (colours.size() < MAX_REGISTERS) {
                // The size is at most 255 here, so the register number fits a byte.
                last_index = static_cast<uint8_t>(colours.size());
                colours.push_back(colour);
                index_of.emplace(colour, last_index);
            } else {
                int best = 0;
                for (std::size_t k = 1; k < colours.size(); ++k)
                    if (distance(colours[k], colour) < distance(colours[static_cast<std::size_t>(best)], colour))
                        best = static_cast<int>(k);
                last_index = static_cast<uint8_t>(best);
                // Remembering the borrowed register means the search over the palette runs once
                // per colour, not at each return to it.
                index_of.emplace(colour, last_index);
            }
            last = colour;
        }
        indexes[i] = last_index;
    }
    std::vector<uint8_t> palette(colours.size() * 3);
    for (std::size_t k = 0; k < colours.size(); ++k) {
        palette[3 * k] = static_cast<uint8_t>(colours[k] >> 16);
        palette[3 * k + 1] = static_cast<uint8_t>(colours[k] >> 8);
        palette[3 * k + 2] = static_cast<uint8_t>(colours[k]);
    }
    std::string out;
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    // An image with no pixels has no colours and returns before any libsixel object exists.
    if (colours.empty() || SIXEL_FAILED(sixel_output_new(&output, append_bytes, &out, nullptr))) return {};
    if (SIXEL_FAILED(sixel_dither_new(&dither, static_cast<int>(colours.size()), nullptr))) {
        sixel_output_unref(output);
        return {};
    }
    sixel_dither_set_palette(dither, palette.data());
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    sixel_dither_set_diffusion_type(dither, SIXEL_DIFFUSE_NONE);
    const SIXELSTATUS status = sixel_encode(indexes.data(), width, height, 8, dither, output);
    sixel_dither_unref(dither);
    sixel_output_unref(output);
    // Bytes already appended by a failed encode are dropped, so the caller gets a whole image or
    // nothing.
    return SIXEL_SUCCEEDED(status) ? out : std::string();
}
