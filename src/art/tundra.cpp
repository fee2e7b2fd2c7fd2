// TundraDraw: a stream of glyphs with commands that move the cursor or
// give the next glyph new colours, each an RGB of its own. Cells keep the
// nearest VGA colours as their attribute and the RGB beside them. Each
// colour is matched on its own, not as a pair, in a few steps and kept for
// when it comes again, so art whose every command brings colours never met
// reads nearly as fast as art of a few.
#include "art/art_reader.h"

#include <algorithm>

#include "common/pc_colours.h"

namespace {

constexpr std::size_t HEADER_BYTES = 9;  // 24, "TUNDRA24"
constexpr uint8_t POSITION = 1, FOREGROUND = 2, BACKGROUND = 4, BOTH = 6;

constexpr uint32_t COMMANDS = 1u << POSITION | 1u << FOREGROUND | 1u << BACKGROUND | 1u << BOTH;

bool is_command(uint8_t b) { return b < 8 && (COMMANDS >> b & 1) != 0; }

Rgb rgb_of(const uint8_t* bytes) {  // an unused byte, then red, green, blue
    return static_cast<Rgb>(bytes[1]) << 16 | static_cast<Rgb>(bytes[2]) << 8 | bytes[3];
}

// The VGA colour nearest to `rgb`, a tie to the lower number, as
// nearest_vga finds it but without trying all sixteen. The levels come
// from the palette: the bright eight are every mix of two levels, so their
// nearest takes each channel's nearer level; the dark eight are mixes of
// two others with brown where the dark red-and-green mix would be, so
// theirs is the channels' choice unless that is the missing one, then the
// best of its three neighbours (one channel the other way), and brown is
// tried beside. A table gives each channel value's share: its squared
// distance to the nearer dark and bright level, the bits those levels set
// in the colour's number, and what turning to the other dark level costs.
// Each distance carries its colour's number in its low bits, so the least
// of them is the nearest colour.
constexpr int channel_of(uint32_t rgb, int channel) { return static_cast<int>(rgb >> (16 - 8 * channel) & 0xFF); }
constexpr int BROWN = 6;  // the dark red-and-green mix
constexpr int DARK_LOW = channel_of(VGA_RGB[0], 0), DARK_HIGH = channel_of(VGA_RGB[7], 0);
constexpr int BRIGHT_LOW = channel_of(VGA_RGB[8], 0), BRIGHT_HIGH = channel_of(VGA_RGB[15], 0);
constexpr uint64_t CHANNEL_BIT[3] = {4, 2, 1};  // of red, green and blue in a PC colour's number

// The shape the matcher relies on, checked against the palette itself.
constexpr bool palette_has_its_shape() {
    if ((DARK_LOW + DARK_HIGH) % 2 != 0 || (BRIGHT_LOW + BRIGHT_HIGH) % 2 != 0) return false;
    for (int n = 0; n < 16; ++n) {
        for (int c = 0; c < 3; ++c) {
            const bool high = (n & CHANNEL_BIT[c]) != 0;
            const int level = n >= 8 ? (high ? BRIGHT_HIGH : BRIGHT_LOW) : (high ? DARK_HIGH : DARK_LOW);
            if (n != BROWN && channel_of(VGA_RGB[n], c) != level) return false;
        }
    }
    return channel_of(VGA_RGB[BROWN], 0) == DARK_HIGH && channel_of(VGA_RGB[BROWN], 2) == DARK_LOW;
}
static_assert(palette_has_its_shape());

struct ChannelShares {
    // Dark distance in bits 0-15, bright in 16-31, the dark colour's bit at
    // 32 + channel's bit, the bright one's at 40 + it: three channels add up
    // without meeting.
    uint64_t shares[3][256];
    uint32_t dark_flip[256];  // the other dark level's squared distance, less the nearer one's
};

constexpr ChannelShares make_channel_shares() {
    ChannelShares t{};
    constexpr int dark_middle = (DARK_LOW + DARK_HIGH) / 2, bright_middle = (BRIGHT_LOW + BRIGHT_HIGH) / 2;
    for (int v = 0; v < 256; ++v) {
        // A tie goes to the lower level, the lower number.
        const bool dark_high = v > dark_middle, bright_high = v > bright_middle;
        const int dark = v - (dark_high ? DARK_HIGH : DARK_LOW), bright = v - (bright_high ? BRIGHT_HIGH : BRIGHT_LOW);
        const int other = v - (dark_high ? DARK_LOW : DARK_HIGH);
        t.dark_flip[v] = static_cast<uint32_t>(other * other - dark * dark);
        for (int channel = 0; channel < 3; ++channel)
            t.shares[channel][v] = static_cast<uint64_t>(dark * dark) | static_cast<uint64_t>(bright * bright) << 16 |
                                   (dark_high ? CHANNEL_BIT[channel] << 32 : 0) |
                                   (bright_high ? CHANNEL_BIT[channel] << 40 : 0);
    }
    return t;
}
constexpr ChannelShares CHANNEL_SHARES = make_channel_shares();

uint8_t nearest_vga_colour(Rgb rgb) {
    const ChannelShares& t = CHANNEL_SHARES;
    const int red = channel_of(rgb, 0), green = channel_of(rgb, 1), blue = channel_of(rgb, 2);
    const uint64_t sum = t.shares[0][red] + t.shares[1][green] + t.shares[2][blue];
    const auto dark_distance = static_cast<uint32_t>(sum & 0xFFFF);
    const auto dark = static_cast<uint32_t>(sum >> 32 & 7);
    const uint32_t bright = static_cast<uint32_t>(sum >> 16 & 0xFFFF) << 4 | 8 | static_cast<uint32_t>(sum >> 40 & 7);
    const uint32_t brown = static_cast<uint32_t>(rgb_distance(rgb, VGA_RGB[BROWN])) << 4 | BROWN;
    // The three dark neighbours of the missing mix, one channel turned.
    const uint32_t neighbours = std::min({(dark_distance + t.dark_flip[red]) << 4 | (BROWN ^ 4),
                                          (dark_distance + t.dark_flip[green]) << 4 | (BROWN ^ 2),
                                          (dark_distance + t.dark_flip[blue]) << 4 | (BROWN ^ 1)});
    const uint32_t dark_best = dark == BROWN ? neighbours : dark_distance << 4 | dark;
    return static_cast<uint8_t>(std::min({bright, brown, dark_best}) & 15);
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
        index_ = writer_.colour_index(colours_);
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
                if (command_ != BACKGROUND) set_foreground(rgb_of(c + 1));
                if (command_ == BACKGROUND) set_background(rgb_of(c + 1));
                if (command_ == BOTH) set_background(rgb_of(c + 5));
                index_ = writer_.colour_index(colours_);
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
    void set_foreground(Rgb rgb) {
        colours_.foreground = rgb;
        attr_ = static_cast<uint8_t>((attr_ & 0xF0) | nearest(rgb));
    }
    void set_background(Rgb rgb) {
        colours_.background = rgb;
        attr_ = static_cast<uint8_t>((attr_ & 0x0F) | nearest(rgb) << 4);
    }
    // The colours of a picture come again and again: their matches are
    // kept, one a slot, the slot chosen by the colour.
    uint8_t nearest(Rgb rgb) {
        Match& kept = matches_[(rgb * 0x9E3779B1u) >> 24];
        if (kept.rgb != rgb) kept = {rgb, nearest_vga_colour(rgb)};
        return kept.vga;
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
    uint8_t attr_ = 0;  // the nearest VGA colours of colours_
    struct Match {
        Rgb rgb;  // black to begin with, whose match is black
        uint8_t vga;
    };
    Match matches_[256] = {};
};

}  // namespace

std::unique_ptr<ArtReader> make_tundra_reader(int width) { return std::make_unique<TundraReader>(width); }
