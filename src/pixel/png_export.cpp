// libpng's errors arrive by longjmp: the band and everything else that
// needs freeing lives outside the function that sets the jump, so nothing
// is skipped over. A canvas row at a time is one band.
#include "pixel/png_export.h"

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/open_file.h"
#include "app/output.h"
#include "art/art_file.h"
#include "art/file_kind.h"

namespace {

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string error;
    ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

void on_png_error(png_structp png, png_const_charp message) {
    auto* write = static_cast<PngWrite*>(png_get_error_ptr(png));
    write->error = message;
    png_longjmp(png, 1);
}
void on_png_warning(png_structp, png_const_charp) {}

// The rows, between setjmp and the end: no object with a destructor here.
bool write_rows(PngWrite& write, const PixelPicture& picture, std::FILE* out, uint8_t* band, std::size_t stride,
                std::vector<png_bytep>& lines) {
    if (setjmp(png_jmpbuf(write.png))) return false;
    const Canvas& canvas = picture.canvas();
    const int height = picture.cell_height();
    png_init_io(write.png, out);
    // The export's height can pass libpng's default bound of a million rows.
    png_set_user_limits(write.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(write.png, write.info, static_cast<png_uint_32>(canvas.width() * picture.cell_width()),
                 static_cast<png_uint_32>(static_cast<int64_t>(canvas.rows()) * height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Art is flat colour whose glyph rows repeat down a cell: the row above
    // and a fast level pack it nearly as well as the best, at twice the speed
    // of every filter tried (bench/pixel_bench).
    png_set_compression_level(write.png, 2);
    png_set_filter(write.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(write.png, write.info);
    for (int32_t row = 0; row < canvas.rows(); ++row) {
        picture.draw(row, 1, 0, canvas.width(), 1, band, stride);
        png_write_rows(write.png, lines.data(), static_cast<png_uint_32>(height));
    }
    png_write_end(write.png, write.info);
    return true;
}

}  // namespace

std::string write_png(const PixelPicture& picture, std::FILE* out) {
    PngWrite write;
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &write, on_png_error, on_png_warning);
    if (write.png == nullptr) return "no memory";
    write.info = png_create_info_struct(write.png);
    if (write.info == nullptr) return "no memory";
    const std::size_t stride = static_cast<std::size_t>(picture.canvas().width()) * picture.cell_width() * 3;
    std::vector<uint8_t> band(stride * static_cast<std::size_t>(picture.cell_height()));
    std::vector<png_bytep> lines(static_cast<std::size_t>(picture.cell_height()));
    for (std::size_t y = 0; y < lines.size(); ++y) lines[y] = band.data() + y * stride;
    if (!write_rows(write, picture, out, band.data(), stride, lines)) return write.error;
    if (std::fflush(out) != 0 || std::ferror(out)) return std::strerror(errno);
    return {};
}

int export_png(const std::string& png, const std::string& file, const FontFiles& fonts) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        std::printf(NOT_FOUND_FORMAT, name_for_output(file).c_str());
        return checked_output_status(1);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        std::printf(NOT_REGULAR_FORMAT, name_for_output(file).c_str());
        return checked_output_status(1);
    }
    const FileKind kind = read_file_kind(fd, file);
    ArtLoad load;
    load.name = file;
    load.own_colours = true;
    load.kind = &kind;
    const Canvas canvas = *load_canvas(fd, load);
    ::close(fd);
    const FontResult font = font_for(canvas, fonts);
    if (font.font == nullptr) {
        std::printf("%s\n", font.error.c_str());
        return checked_output_status(1);
    }
    const PixelPicture picture(canvas, *font.font, kind.sauce.present && nine_pixel_spacing(kind.sauce.flags));
    std::FILE* out = std::fopen(png.c_str(), "wb");
    if (out == nullptr) {
        std::printf("HUEPAGER cannot write %s: %s\n", name_for_output(png).c_str(), std::strerror(errno));
        return checked_output_status(1);
    }
    std::string error = write_png(picture, out);
    if (std::fclose(out) != 0 && error.empty()) error = std::strerror(errno);
    if (!error.empty()) {
        ::unlink(png.c_str());
        std::printf("HUEPAGER cannot write %s: %s\n", name_for_output(png).c_str(), error.c_str());
        return checked_output_status(1);
    }
    return checked_output_status(0);
}
