// TundraDraw: a stream of glyphs with commands that move the cursor or
// give the next glyph new colours, each an RGB of its own. Cells keep the
// nearest VGA colours as their attribute and the RGB beside them.
#include "art/art_reader.h"

#include <vector>

namespace {

constexpr std::size_t HEADER_BYTES = 9;  // 24, "TUNDRA24"
constexpr uint8_t POSITION = 1, FOREGROUND = 2, BACKGROUND = 4, BOTH = 6;

constexpr uint32_t COMMANDS = 1u << POSITION | 1u << FOREGROUND | 1u << BACKGROUND | 1u << BOTH;

bool is_command(uint8_t b) { return b < 8 && (COMMANDS >> b & 1) != 0; }

Rgb rgb_of(const uint8_t* bytes) {  // an unused byte, then red, green, blue
    return static_cast<Rgb>(bytes[1]) << 16 | static_cast<Rgb>(bytes[2]) << 8 | bytes[3];
}

uint32_t high_byte_first(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

class TundraReader : public ArtReader {
public:
    explicit TundraReader(int width) : writer_(width), width_(writer_.width()) {
        writer_.set_ice(true);
        writer_.keep_cell_colours();
        colours_changed();
    }

    Canvas so_far() override {
        TundraReader copy(*this);
        return copy.finish(false);
    }

    bool feed(const uint8_t* bytes, std::size_t length) override {
        const uint8_t* p = bytes;
        const uint8_t* const end = bytes + length;
        if (!header_read_) {
            const uint8_t* h = gather_.take(p, end, HEADER_BYTES);
            if (h == nullptr) return true;
            header_read_ = true;
            if (std::memcmp(h, "\x18TUNDRA24", HEADER_BYTES) != 0) writer_.set_damaged();
        }
        while (p < end) {
            if (command_ == 0) {
                if (is_command(*p)) {
                    command_ = *p++;
                    continue;
                }
                glyphs(p, end);
                continue;
            }
            const std::size_t bytes_after = command_ == POSITION ? 8 : command_ == BOTH ? 9 : 5;
            const uint8_t* c = gather_.take(p, end, bytes_after);
            if (c == nullptr) return true;
            if (command_ == POSITION) {
                row_ = high_byte_first(c);
                column_ = high_byte_first(c + 4);
            } else {
                if (command_ != BACKGROUND) colours_.foreground = rgb_of(c + 1);
                if (command_ == BACKGROUND) colours_.background = rgb_of(c + 1);
                if (command_ == BOTH) colours_.background = rgb_of(c + 5);
                colours_changed();
                draw(c[0]);
            }
            command_ = 0;
        }
        return true;
    }

    Canvas finish(bool more_art) override {
        if (!header_read_ || command_ != 0) writer_.set_damaged();  // cut inside the header or a command
        if (more_art) writer_.set_cut();
        return writer_.finish();
    }

private:
    // The nearest VGA colours are worked out once for each pair of colours.
    void colours_changed() {
        index_ = writer_.colour_index(colours_);
        if (index_ != 0 && index_ < nearest_.size()) {
            attr_ = nearest_[index_];
            return;
        }
        attr_ = static_cast<uint8_t>(nearest_vga(colours_.background) << 4 | nearest_vga(colours_.foreground));
        if (index_ != 0) {
            nearest_.resize(index_ + 1u);
            nearest_[index_] = attr_;
        }
    }

    // A run of glyphs in the current colours on one row, the bulk of a
    // picture.
    void glyphs(const uint8_t*& p, const uint8_t* end) {
        if (column_ >= static_cast<uint32_t>(width_)) {
            ++row_;
            column_ = 0;
        }
        int column = static_cast<int>(column_);
        ScreenCell* cells = writer_.row_from(row_, column);
        if (cells == nullptr) {  // a row not kept: the glyph still moves on
            ++p;
            ++column_;
            return;
        }
        uint16_t* colours = writer_.colours_of_row();
        const auto high = static_cast<ScreenCell>(attr_ << 8);
        do {
            cells[column] = static_cast<ScreenCell>(high | *p++);
            colours[column] = index_;
            ++column;
        } while (p < end && column < width_ && !is_command(*p));
        writer_.written_to(column);
        column_ = static_cast<uint32_t>(column);
    }

    void draw(uint8_t glyph) {
        if (column_ >= static_cast<uint32_t>(width_)) {
            ++row_;
            column_ = 0;
        }
        writer_.put_coloured(row_, static_cast<int>(column_), make_cell(glyph, attr_), index_);
        ++column_;
    }

    CanvasWriter writer_;
    int width_;
    Gather gather_;
    bool header_read_ = false;
    uint8_t command_ = 0;  // the command whose bytes are being read
    int64_t row_ = 0;
    uint32_t column_ = 0;
    CellRgb colours_{0, 0};  // black on black
    uint16_t index_ = 0;
    uint8_t attr_ = 0;
    std::vector<uint8_t> nearest_;  // by colour index
};

}  // namespace

std::unique_ptr<ArtReader> make_tundra_reader(int width) { return std::make_unique<TundraReader>(width); }
