// `--png OUT.png FILE`: the whole canvas of a file as the pixel view draws
// it, written through libpng a band of rows at a time, so the export never
// holds more than one band of pixels beside the canvas.
#pragma once

#include <cstdio>
#include <string>

#include "pixel/pixel_font.h"
#include "pixel/pixel_picture.h"

// The picture's pixels into `out` as a PNG: an empty string, else what
// went wrong.
std::string write_png(const PixelPicture& picture, std::FILE* out);

// The whole run of `--png`: the file's canvas into the PNG file `png`.
// Status 0, else 1 with the message printed on standard output.
int export_png(const std::string& png, const std::string& file, const FontFiles& fonts = FontFiles{});
