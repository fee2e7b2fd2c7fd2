// A PNG file read back for the tests as 0xRRGGBB words, whatever its kind
// (ansilove writes palette pictures), with the kind it was written as.
// libpng's errors jump: the jump lands in a function that owns nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <png.h>
#include <string>
#include <vector>

namespace png_read {

struct Picture {
    int width = 0, height = 0;
    int colour_type = -1, bit_depth = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline bool read_rows(png_structp png, png_infop info, std::FILE* file, Picture& picture, std::vector<uint8_t>& rgb) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_read_info(png, info);
    picture.colour_type = png_get_color_type(png, info);
    picture.bit_depth = png_get_bit_depth(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    for (int y = 0; y < picture.height; ++y)
        png_read_row(png, rgb.data() + static_cast<std::size_t>(y) * picture.width * 3, nullptr);
    return true;
}

// An empty picture when the file cannot be read as a PNG.
inline Picture read(const std::string& path) {
    Picture picture;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return picture;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> rgb;
    const bool done = read_rows(png, info, file, picture, rgb);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    if (!done) return Picture{};
    picture.pixels.reserve(rgb.size() / 3);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        picture.pixels.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
    return picture;
}

}  // namespace png_read
