// TundraDraw: a stream of glyphs with commands that move the cursor or
// give the next glyph new colours, each an RGB of its own. Cells keep the
// nearest VGA colours as their attribute and the RGB beside them. Each
// colour is matched on its own, not as a pair, in a few steps and kept for
// when it comes again, so art whose every command brings colours never met
// reads nearly as fast as art of a few.
#include "art/art_reader.h"

namespace {

constexpr std::size_t HEADER_BYTES = 9;  // 24, "TUNDRA24"
constexpr uint8_t POSITION = 1, FOREGROUND = 2, BACKGROUND = 4, BOTH = 6;

constexpr uint32_t COMMANDS = 1u << POSITION | 1u << FOREGROUND | 1u << BACKGROUND | 1u << BOTH;

bool is_command(uint8_t b) { return b < 8 && (COMMANDS >> b & 1) != 0; }

Rgb rgb_of(const uint8_t* bytes) {  // an unused byte, then red, green, blue
    return static_cast<Rgb>(bytes[1]) << 16 | static_cast<Rgb>(bytes[2]) << 8 | bytes[3];
}

// The VGA colour nearest to `rgb`, a tie to the lower number, as
// nearest_vga finds it but without trying all sixteen. The bright eight
// are every mix of levels 85 and 255, so their nearest takes each
// channel's nearer level; the dark eight are those of 0 and 170 with brown
// (170, 85, 0) where (170, 170, 0) would be, so theirs is the channels'
// choice unless that is the missing one, then the best of its three
// neighbours (one channel the other way), and brown is tried beside. A
// table gives each channel value's share: its squared distance to the
// nearer dark and bright level, the bits those levels set in the colour's
// number, and what turning to the other dark level costs. Each distance
// carries its colour's number in its low bits, so the least of them is
// the nearest colour.
struct ChannelShares {
    // Dark distance in bits 0-15, bright in 16-31, the dark colour's bit at
    // 32 + channel's bit, the bright one's at 40 + it: three channels add up
    // without meeting.
    uint64_t shares[3][256];
    uint32_t dark_flip[256];  // the other dark level's squared distance, less the nearer one's
};

constexpr ChannelShares make_channel_shares() {
    ChannelShares t{};
    constexpr uint64_t BIT[3] = {4, 2, 1};  // of red, green and blue in a PC colour's number
    for (int v = 0; v < 256; ++v) {
        const bool dark_high = v > 85, bright_high = v > 170;  // a tie to the lower level, the lower number
        const int dark = dark_high ? v - 170 : v, bright = bright_high ? v - 255 : v - 85;
        const int other = dark_high ? v : v - 170;
        t.dark_flip[v] = static_cast<uint32_t>(other * other - dark * dark);
        for (int channel = 0; channel < 3; ++channel)
            t.shares[channel][v] = static_cast<uint64_t>(dark * dark) | static_cast<uint64_t>(bright * bright) << 16 |
                                   (dark_high ? BIT[channel] << 32 : 0) | (bright_high ? BIT[channel] << 40 : 0);
    }
    return t;
}
constexpr ChannelShares CHANNEL_SHARES = make_channel_shares();

uint8_t nearest_vga_colour(Rgb rgb) {
    const int red = static_cast<int>(rgb >> 16), green = static_cast<int>(rgb >> 8 & 0xFF),
              blue = static_cast<int>(rgb & 0xFF);
    const ChannelShares& t = CHANNEL_SHARES;
    const uint64_t sum = t.shares[0][red] + t.shares[1][green] + t.shares[2][blue];
    const auto dark_distance = static_cast<uint32_t>(sum & 0xFFFF);
    const auto dark = static_cast<uint32_t>(sum >> 32 & 7);
    const uint32_t bright = static_cast<uint32_t>(sum >> 16 & 0xFFFF) << 4 | 8 | static_cast<uint32_t>(sum >> 40 & 7);
    const int brown_green = green - 85;
    const uint32_t brown =
        (static_cast<uint32_t>((red - 170) * (red - 170) + brown_green * brown_green + blue * blue)) << 4 | 6;
    // Green, red and light grey beside the missing (170, 170, 0).
    const uint32_t neighbours = std::min({(dark_distance + t.dark_flip[red]) << 4 | 2,
                                          (dark_distance + t.dark_flip[green]) << 4 | 4,
                                          (dark_distance + t.dark_flip[blue]) << 4 | 7});
    const uint32_t dark_best = dark == 6 ? neighbours : dark_distance << 4 | dark;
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
