// FreeType rasterises the VGA font unhinted and in one bit a pixel: with
// every outline point on the grid that gives the ROM's bitmaps exactly. The
// console fonts are PSF1 or PSF2 with a Unicode table, read through zlib.
#include "pixel/pixel_font.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>
#include <zlib.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "art/code_page.h"
#include "common/cp437.h"

namespace {

constexpr int VGA_HEIGHT = 16;
constexpr int VGA_WIDTH = 8;

// One console font: 8 pixels wide, 16 rows, its glyphs by character.
struct ConsoleFont {
    std::vector<uint8_t> bitmaps;
    std::unordered_map<char32_t, uint32_t> glyph_of;
};

// The whole of a gzip'd (or plain) file, at most 1 MiB: a console font is a
// few KiB.
bool read_gzip(const std::string& path, std::vector<uint8_t>& bytes) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    constexpr std::size_t MAX_BYTES = 1 << 20;
    bytes.resize(MAX_BYTES);
    const int got = gzread(file, bytes.data(), MAX_BYTES);
    gzclose(file);
    if (got <= 0) return false;
    bytes.resize(static_cast<std::size_t>(got));
    return true;
}

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Decodes one UTF-8 character of a PSF2 table; 0 past the end or on a bad byte.
char32_t next_utf8(const uint8_t*& p, const uint8_t* end) {
    const uint8_t lead = *p++;
    if (lead < 0x80) return lead;
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0 || end - p < more) return 0;
    char32_t c = lead & (0x3F >> more);
    for (int k = 0; k < more; ++k) c = c << 6 | (*p++ & 0x3F);
    return c;
}

// A PSF font of 8x16 glyphs with a Unicode table, else nothing.
bool parse_psf(const std::vector<uint8_t>& bytes, ConsoleFont& font) {
    const uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    uint32_t glyphs = 0, char_bytes = 0, header = 0;
    bool psf2 = false;
    if (size >= 4 && data[0] == 0x36 && data[1] == 0x04) {
        if ((data[2] & 2) == 0) return false;  // no Unicode table
        glyphs = (data[2] & 1) != 0 ? 512 : 256;
        char_bytes = data[3];
        header = 4;
    } else if (size >= 32 && le32(data) == 0x864AB572) {
        psf2 = true;
        header = le32(data + 8);
        if ((le32(data + 12) & 1) == 0) return false;
        glyphs = le32(data + 16);
        char_bytes = le32(data + 20);
        if (le32(data + 24) != VGA_HEIGHT || le32(data + 28) != VGA_WIDTH) return false;
    } else {
        return false;
    }
    if (char_bytes != VGA_HEIGHT || glyphs > 4096 || header > size ||
        size - header < static_cast<std::size_t>(glyphs) * char_bytes)
        return false;
    font.bitmaps.assign(data + header, data + header + static_cast<std::size_t>(glyphs) * char_bytes);
    const uint8_t* p = data + header + static_cast<std::size_t>(glyphs) * char_bytes;
    const uint8_t* end = data + size;
    // Each glyph's entry: its characters, then sequences (which draw one
    // glyph from several characters and are skipped), then the terminator.
    for (uint32_t glyph = 0; glyph < glyphs && p < end; ++glyph) {
        bool in_sequence = false;
        if (psf2) {
            while (p < end && *p != 0xFF) {
                if (*p == 0xFE) {
                    in_sequence = true;
                    ++p;
                    continue;
                }
                const char32_t c = next_utf8(p, end);
                if (!in_sequence && c != 0) font.glyph_of.emplace(c, glyph);
            }
            ++p;
        } else {
            while (end - p >= 2) {
                const uint16_t c = static_cast<uint16_t>(p[0] | p[1] << 8);
                p += 2;
                if (c == 0xFFFF) break;
                if (c == 0xFFFE) in_sequence = true;
                else if (!in_sequence) font.glyph_of.emplace(c, glyph);
            }
        }
    }
    return true;
}

// The VGA-style console fonts, by name so the choice does not depend on the
// directory's order; the Terminus ones are another design.
std::vector<ConsoleFont> console_fonts(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.find("-VGA16.psf") != std::string::npos && name.find("Terminus") == std::string::npos)
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::vector<ConsoleFont> fonts;
    for (const std::string& name : names) {
        std::vector<uint8_t> bytes;
        ConsoleFont font;
        if (read_gzip(folder + "/" + name, bytes) && parse_psf(bytes, font)) fonts.push_back(std::move(font));
    }
    return fonts;
}

class FreeTypeFace {
public:
    ~FreeTypeFace() {
        if (face_ != nullptr) FT_Done_Face(face_);
        if (library_ != nullptr) FT_Done_FreeType(library_);
    }
    // An empty string, else why the font cannot be used.
    std::string open(const std::string& path) {
        if (FT_Init_FreeType(&library_) != 0) return "HUEPAGER cannot start FreeType.";
        if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0)
            return "HUEPAGER cannot read the font " + path + " (Debian package fonts-pc).";
        if (FT_Set_Pixel_Sizes(face_, 0, VGA_HEIGHT) != 0 || !FT_IS_SCALABLE(face_))
            return "HUEPAGER cannot use the font " + path + ".";
        const FT_Size_Metrics& metrics = face_->size->metrics;
        ascender_ = static_cast<int>(metrics.ascender >> 6);
        if ((metrics.ascender - metrics.descender) >> 6 != VGA_HEIGHT || metrics.max_advance >> 6 != VGA_WIDTH)
            return "HUEPAGER cannot use the font " + path + ": it is not 8 by 16 pixels.";
        return {};
    }
    // Character `c` into `rows` (16 bytes, bit 7 leftmost); false when the
    // font lacks it.
    bool draw(char32_t c, uint8_t* rows) {
        const FT_UInt index = FT_Get_Char_Index(face_, c);
        if (index == 0) return false;
        if (FT_Load_Glyph(face_, index, FT_LOAD_NO_HINTING) != 0) return false;
        if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO) != 0) return false;
        const FT_Bitmap& bitmap = face_->glyph->bitmap;
        const int top = ascender_ - face_->glyph->bitmap_top;
        const int left = face_->glyph->bitmap_left;
        for (unsigned r = 0; r < bitmap.rows; ++r) {
            const int y = top + static_cast<int>(r);
            if (y < 0 || y >= VGA_HEIGHT) continue;
            const uint8_t* source = bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
            for (unsigned c = 0; c < bitmap.width; ++c) {
                const int x = left + static_cast<int>(c);
                if (x < 0 || x >= VGA_WIDTH || (source[c / 8] & (0x80 >> (c % 8))) == 0) continue;
                rows[y] |= static_cast<uint8_t>(0x80 >> x);
            }
        }
        return true;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    int ascender_ = 0;
};

}  // namespace

FontResult make_vga_font(const std::array<char32_t, 256>& characters, const FontFiles& files) {
    FreeTypeFace face;
    if (std::string error = face.open(files.vga); !error.empty()) return {nullptr, error};
    auto font = std::make_shared<ArtFont>();
    font->height = VGA_HEIGHT;
    font->glyphs = 256;
    font->bitmaps.assign(256 * VGA_HEIGHT, 0);
    std::vector<ConsoleFont> console;
    bool console_read = false;
    for (int b = 0; b < 256; ++b) {
        uint8_t* rows = font->bitmaps.data() + b * VGA_HEIGHT;
        if (face.draw(characters[b], rows)) continue;
        if (!console_read) {
            console = console_fonts(files.console_fonts);
            console_read = true;
        }
        for (const ConsoleFont& other : console) {
            const auto found = other.glyph_of.find(characters[b]);
            if (found == other.glyph_of.end()) continue;
            std::memcpy(rows, other.bitmaps.data() + static_cast<std::size_t>(found->second) * VGA_HEIGHT, VGA_HEIGHT);
            break;
        }
    }
    return {std::move(font), {}};
}

FontResult font_for(const Canvas& canvas, const FontFiles& files) {
    if (canvas.font() != nullptr) {
        // The canvas's own, not copied: it lives as long as the canvas.
        return {std::shared_ptr<const ArtFont>(std::shared_ptr<const ArtFont>{}, canvas.font()), {}};
    }
    std::array<char32_t, 256> characters = code_page_glyphs(canvas.code_page());
    for (int b = 0; b < 256; ++b)
        if (characters[b] == 0) characters[b] = cp437_to_unicode(static_cast<uint8_t>(b));
    static std::mutex lock;
    static std::map<std::pair<int, std::string>, std::shared_ptr<const ArtFont>> made;
    const std::lock_guard<std::mutex> hold(lock);
    auto& kept = made[{canvas.code_page(), files.vga + '\n' + files.console_fonts}];
    if (kept == nullptr) {
        FontResult result = make_vga_font(characters, files);
        if (result.font == nullptr) {
            made.erase({canvas.code_page(), files.vga + '\n' + files.console_fonts});
            return result;
        }
        kept = result.font;
    }
    return {kept, {}};
}
