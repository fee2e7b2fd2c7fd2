// A session of screens through the Kitty bands, read by a stand-in for the
// terminal that decodes what it is sent (transmissions, placements,
// deletions, cursor moves) and composes the picture area as the terminal
// would show it: equal at every key to the canvas drawn straight into the
// area, a key whose bands were sent before costs under 200 bytes, and
// nothing is left once the pictures are removed.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>
#include <zlib.h>

#include "art/art_reader.h"
#include "pixel/kitty_pictures.h"
#include "pixel/pixel_font.h"

namespace {

std::string unbase64(const std::string& text) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        if (v < 0) continue;
        bits = bits << 6 | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>(bits >> count & 0xFF);
        }
    }
    return out;
}

std::map<std::string, std::string> keys_of(const std::string& control) {
    std::map<std::string, std::string> keys;
    std::size_t at = 0;
    while (at < control.size()) {
        std::size_t comma = control.find(',', at);
        if (comma == std::string::npos) comma = control.size();
        const std::string pair = control.substr(at, comma - at);
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos) keys[pair.substr(0, equals)] = pair.substr(equals + 1);
        at = comma + 1;
    }
    return keys;
}

// What a Kitty terminal holds: images by id, one placement each, the cursor.
class StandInKitty {
public:
    StandInKitty(int cell_width, int cell_height) : cell_width_(cell_width), cell_height_(cell_height) {}

    void feed(const std::string& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            if (bytes.compare(at, 2, "\x1b" "7") == 0) {
                saved_ = row_;
                at += 2;
            } else if (bytes.compare(at, 2, "\x1b" "8") == 0) {
                row_ = saved_;
                at += 2;
            } else if (bytes.compare(at, 2, "\x1b[") == 0) {
                const std::size_t end = bytes.find('H', at);
                ASSERT_NE(end, std::string::npos);
                row_ = std::stoi(bytes.substr(at + 2)) - 1;
                EXPECT_EQ(bytes.substr(bytes.find(';', at), end - bytes.find(';', at)), ";1");
                at = end + 1;
            } else if (bytes.compare(at, 3, "\x1b_G") == 0) {
                const std::size_t end = bytes.find("\x1b\\", at);
                ASSERT_NE(end, std::string::npos);
                graphics(bytes.substr(at + 3, end - at - 3));
                at = end + 2;
            } else {
                ADD_FAILURE() << "unexpected byte " << int{static_cast<unsigned char>(bytes[at])} << " at " << at;
                return;
            }
        }
    }

    // The area of `rows` x `columns` terminal cells as shown: black where no
    // placement lies.
    std::vector<uint32_t> compose(int rows, int columns) const {
        const int width = columns * cell_width_, height = rows * cell_height_;
        std::vector<uint32_t> area(static_cast<std::size_t>(width) * height, 0);
        for (const auto& [id, place] : placements_) {
            const auto image = images_.find(id);
            EXPECT_NE(image, images_.end()) << "placed image " << id << " was never sent";
            if (image == images_.end()) continue;
            for (int y = 0; y < place.h; ++y) {
                for (int x = 0; x < place.w; ++x) {
                    const int to_x = x, to_y = place.row * cell_height_ + place.offset_y + y;
                    if (to_x >= width || to_y >= height) continue;
                    const std::size_t from = (static_cast<std::size_t>(place.y + y) * image->second.width + place.x + x) * 3;
                    const std::string& p = image->second.rgb;
                    area[static_cast<std::size_t>(to_y) * width + to_x] =
                        uint32_t{static_cast<uint8_t>(p[from])} << 16 | uint32_t{static_cast<uint8_t>(p[from + 1])} << 8 |
                        static_cast<uint8_t>(p[from + 2]);
                }
            }
        }
        return area;
    }
    std::size_t images() const { return images_.size(); }
    std::size_t placements() const { return placements_.size(); }

private:
    struct Image {
        int width = 0, height = 0;
        std::string rgb;
    };
    struct Place {
        int x, y, w, h, row, offset_y;
    };

    void graphics(const std::string& body) {
        const std::size_t semicolon = body.find(';');
        const std::string control = body.substr(0, semicolon);
        const std::string payload = semicolon == std::string::npos ? "" : body.substr(semicolon + 1);
        auto keys = keys_of(control);
        if (loading_) {  // a continuation chunk: m= alone
            EXPECT_EQ(keys.size(), 1u) << control;
            packed_ += payload;
            if (keys["m"] == "0") finish_image();
            return;
        }
        const std::string action = keys["a"];
        EXPECT_EQ(keys["q"], "2") << control;
        if (action == "t") {
            EXPECT_EQ(keys["f"], "24");
            EXPECT_EQ(keys["o"], "z");
            loading_id_ = std::stoul(keys["i"]);
            loading_ = Image{std::stoi(keys["s"]), std::stoi(keys["v"]), {}};
            packed_ = payload;
            if (keys["m"] == "0") finish_image();
        } else if (action == "p") {
            EXPECT_EQ(keys["C"], "1");
            EXPECT_EQ(keys["p"], "1");
            EXPECT_EQ(keys.count("X"), 0u);
            placements_[std::stoul(keys["i"])] = Place{std::stoi(keys["x"]), std::stoi(keys["y"]), std::stoi(keys["w"]),
                                                       std::stoi(keys["h"]), row_,
                                                       keys.count("Y") != 0 ? std::stoi(keys["Y"]) : 0};
            const Image& image = images_[std::stoul(keys["i"])];
            const Place& place = placements_[std::stoul(keys["i"])];
            EXPECT_LE(place.x + place.w, image.width);
            EXPECT_LE(place.y + place.h, image.height);
            EXPECT_LT(place.offset_y, cell_height_);
        } else if (action == "d") {
            const uint32_t id = keys.count("i") != 0 ? std::stoul(keys["i"]) : 0;
            if (keys["d"] == "i") {
                placements_.erase(id);
            } else if (keys["d"] == "I") {
                placements_.erase(id);
                images_.erase(id);
            } else if (keys["d"] == "R") {
                const uint32_t low = std::stoul(keys["x"]), high = std::stoul(keys["y"]);
                for (auto it = images_.begin(); it != images_.end();) {
                    if (it->first >= low && it->first <= high) {
                        placements_.erase(it->first);
                        it = images_.erase(it);
                    } else {
                        ++it;
                    }
                }
            } else {
                ADD_FAILURE() << "deletion " << control;
            }
        } else {
            ADD_FAILURE() << "action " << control;
        }
    }
    void finish_image() {
        const std::string packed = unbase64(packed_);
        loading_->rgb.assign(static_cast<std::size_t>(loading_->width) * loading_->height * 3, '\0');
        uLongf length = loading_->rgb.size();
        EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(loading_->rgb.data()), &length,
                             reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
                  Z_OK);
        EXPECT_EQ(length, loading_->rgb.size());
        images_[loading_id_] = std::move(*loading_);
        loading_.reset();
    }

    int cell_width_, cell_height_;
    int row_ = 0, saved_ = 0;
    std::map<uint32_t, Image> images_;
    std::map<uint32_t, Place> placements_;
    std::optional<Image> loading_;
    uint32_t loading_id_ = 0;
    std::string packed_;
};

// Block art 160 columns wide and 300 rows deep, in changing colours.
Canvas wide_art() {
    std::string cells;
    uint32_t seed = 99;
    static const char GLYPHS[] = "\xDB\xDC\xDF\xB0\xB1\xB2 AZgq\xC4\xC5\xFE.:";
    for (int i = 0; i < 160 * 300; ++i) {
        seed = seed * 1103515245 + 12345;
        cells += GLYPHS[(seed >> 16) % 16];
        cells += static_cast<char>(seed >> 24);
    }
    auto reader = make_pc_screen_reader(160, true, false);
    reader->feed(reinterpret_cast<const uint8_t*>(cells.data()), cells.size());
    return reader->finish(false);
}

// The area as the canvas drawn straight into it would look.
std::vector<uint32_t> drawn_straight(const PixelPicture& picture, const Window& window, int scale, int width,
                                     int height) {
    const int columns = std::min(window.columns, picture.canvas().width() - window.left);
    const int32_t rows = std::min<int32_t>(window.rows, picture.canvas().rows() - window.top);
    const int w = columns * picture.cell_width() * scale, h = rows * picture.cell_height() * scale;
    std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    picture.draw(window.top, rows, window.left, columns, scale, rgb.data(), static_cast<std::size_t>(w) * 3);
    std::vector<uint32_t> area(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < h && y < height; ++y)
        for (int x = 0; x < w && x < width; ++x) {
            const uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            area[static_cast<std::size_t>(y) * width + x] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        }
    return area;
}

TEST(KittySession, EveryKeyShowsTheCanvasAndCostsPlacementsOnly) {
    const Canvas canvas = wide_art();
    const FontResult font = font_for(canvas);
    ASSERT_NE(font.font, nullptr) << font.error;
    const PixelPicture picture(canvas, *font.font, false);
    // A terminal of 100 x 25 cells of 10 x 20 pixels: the picture area is
    // the 24 rows above the status row, 1000 x 480 pixels.
    constexpr int CELL_W = 10, CELL_H = 20, COLUMNS = 100, AREA_ROWS = 24;
    StandInKitty kitty(CELL_W, CELL_H);
    KittyPictures pictures(picture, false);
    struct Step {
        const char* key;
        int32_t top;
        int left;
        int scale;
        bool bands_sent_before;
    };
    // 125 x 30 glyphs fit; 62 x 15 doubled.
    const Step steps[] = {
        {"first", 0, 0, 1, false},  {"PgDn", 30, 0, 1, false},  {"Down", 31, 0, 1, true},
        {"PgUp", 1, 0, 1, true},    {"Right", 1, 1, 1, true},   {"End", 270, 1, 1, false},
        {"Home", 0, 0, 1, true},    {"Z", 0, 0, 2, false},      {"Right doubled", 0, 98, 2, false},
        {"Down doubled", 1, 98, 2, true}, {"z", 1, 98, 1, false}, {"F found", 150, 0, 1, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        const int v = cells_fitting(COLUMNS * CELL_W, picture.cell_width() * step.scale);
        const int p = cells_fitting(AREA_ROWS * CELL_H, picture.cell_height() * step.scale);
        const Window window{step.top, step.left, p, v};
        const std::string bytes = pictures.show(window, step.scale, 0, CELL_H);
        kitty.feed(bytes);
        if (step.bands_sent_before) {
            EXPECT_LT(bytes.size(), 200u);
        }
        const std::vector<uint32_t> shown = kitty.compose(AREA_ROWS, COLUMNS);
        const std::vector<uint32_t> wanted = drawn_straight(picture, window, step.scale, COLUMNS * CELL_W, AREA_ROWS * CELL_H);
        int differing = 0;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != wanted[i] && ++differing <= 3)
                ADD_FAILURE() << "pixel " << i % (COLUMNS * CELL_W) << "," << i / (COLUMNS * CELL_W) << std::hex << " "
                              << shown[i] << " against " << wanted[i];
        EXPECT_EQ(differing, 0);
    }
    kitty.feed(pictures.remove_all());
    EXPECT_EQ(kitty.images(), 0u);
    EXPECT_EQ(kitty.placements(), 0u);
    EXPECT_EQ(pictures.bands_held(), 0u);
}

// The same through tmux: each sequence wrapped, the terminal gets the same.
TEST(KittySession, ThroughTmuxEverySequenceIsWrapped) {
    const Canvas canvas = wide_art();
    const FontResult font = font_for(canvas);
    ASSERT_NE(font.font, nullptr);
    const PixelPicture picture(canvas, *font.font, false);
    KittyPictures direct(picture, false), wrapped(picture, true);
    const Window window{0, 0, 30, 100};
    const std::string plain = direct.show(window, 1, 0, 16);
    const std::string through = wrapped.show(window, 1, 0, 16);
    // Unwrapped again: the passthrough's ESC P tmux; ... ESC \ with doubled ESCs.
    std::string unwrapped;
    for (std::size_t at = 0; at < through.size();) {
        if (through.compare(at, 7, "\x1bPtmux;") == 0) {
            at += 7;
            while (through.compare(at, 2, "\x1b\\") != 0) {
                if (through[at] == '\x1b') {
                    ASSERT_EQ(through[at + 1], '\x1b');
                    ++at;
                }
                unwrapped += through[at++];
            }
            at += 2;
        } else {
            unwrapped += through[at++];
        }
    }
    EXPECT_EQ(unwrapped, plain);
}

// A canvas whose pixels pass the bound: the bands farthest away go before
// a new one comes, and never one on the screen.
TEST(KittySession, BandsBeyondTheBoundAreDeleted) {
    const Canvas canvas = wide_art();
    const FontResult font = font_for(canvas);
    ASSERT_NE(font.font, nullptr);
    const PixelPicture picture(canvas, *font.font, false);
    // Bands of 34 rows, 61,440 bytes a row: four bands fit 9 MB.
    constexpr std::size_t BOUND = 9000000;
    KittyPictures pictures(picture, false, BOUND);
    ASSERT_EQ(pictures.band_rows(1), 34);
    StandInKitty kitty(8, 16);
    std::size_t most_held = 0;
    for (int32_t top = 0; top + 30 <= canvas.rows(); top += 30) {
        SCOPED_TRACE(top);
        kitty.feed(pictures.show({top, 0, 30, 160}, 1, 0, 16));
        EXPECT_LE(pictures.bytes_held(), BOUND);
        EXPECT_EQ(kitty.images(), pictures.bands_held());
        most_held = std::max(most_held, pictures.bands_held());
        // What is shown is whole.
        const std::vector<uint32_t> shown = kitty.compose(30, 160);
        EXPECT_EQ(shown, drawn_straight(picture, {top, 0, 30, 160}, 1, 160 * 8, 30 * 16));
    }
    EXPECT_EQ(most_held, 4u);
}

}  // namespace
