// A stand-in for a Kitty graphics terminal, for the tests: it decodes what
// it is sent (transmissions in chunks, placements, deletions, the cursor's
// row) and composes the picture area as the terminal would show it. Strict,
// every byte must be one of the pixel view's; lenient, the text screen's
// bytes around them are passed over.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <zlib.h>

namespace stand_in {

// Each character adds six bits and each full eight go out as a byte: "QQ==" gives 16, then 16 << 6
// | 16 = 1040, and 1040 >> 4 = 65, 'A'; the four bits left over are dropped.
inline std::string unbase64(const std::string& text) {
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

// Splits "a=p,i=7" into a map from key to value. A part with no equals sign is dropped, and the
// last of a repeated key wins.
inline std::map<std::string, std::string> keys_of(const std::string& control) {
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
    StandInKitty(int cell_width, int cell_height, bool lenient = false)
        : cell_width_(cell_width), cell_height_(cell_height), lenient_(lenient) {}

    // Cursor, images and a half-sent image carry over from call to call, but each escape sequence
    // has to be whole within one call.
    void feed(const std::string& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            if (bytes.compare(at, 2, "\x1b" "7") == 0) {
                saved_ = row_;
                saved_column_ = column_;
                at += 2;
            } else if (bytes.compare(at, 2, "\x1b" "8") == 0) {
                row_ = saved_;
                column_ = saved_column_;
                at += 2;
            } else if (bytes.compare(at, 2, "\x1b[") == 0) {
                std::size_t end = at + 2;
                while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';' || bytes[end] == '?')) ++end;
                if (end < bytes.size() && bytes[end] == 'H') {
                    // Rows and columns count from 1 on the wire and from 0 here: "5;1H" gives row
                    // 4, column 0. A number left out means 0.
                    row_ = end > at + 2 && bytes[at + 2] != ';' ? std::stoi(bytes.substr(at + 2)) - 1 : 0;
                    const std::size_t semicolon = bytes.find(';', at);
                    column_ = semicolon < end ? std::stoi(bytes.substr(semicolon + 1)) - 1 : 0;
                    if (!lenient_) {
                        EXPECT_EQ(bytes.substr(bytes.find(';', at), end - bytes.find(';', at)), ";1");
                    }
                } else if (!lenient_) {
                    ADD_FAILURE() << "unexpected sequence at " << at;
                    return;
                }
                at = end + 1;
            } else if (bytes.compare(at, 3, "\x1b_G") == 0) {
                const std::size_t end = bytes.find("\x1b\\", at);
                ASSERT_NE(end, std::string::npos);
                graphics(bytes.substr(at + 3, end - at - 3));
                at = end + 2;
            } else if (lenient_) {
                ++at;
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
        // Placements are drawn in order of image id, so where two overlap the higher id is on top.
        for (const auto& [id, place] : placements_) {
            const auto image = images_.find(id);
            EXPECT_NE(image, images_.end()) << "placed image " << id << " was never sent";
            if (image == images_.end()) continue;
            for (int y = 0; y < place.h; ++y) {
                for (int x = 0; x < place.w; ++x) {
                    // With cells 8 pixels wide, column 3 and an offset of 5 put the picture's left
                    // edge at x = 29.
                    const int to_x = place.column * cell_width_ + place.offset_x + x, to_y = place.row * cell_height_ + place.offset_y + y;
                    if (to_x >= width || to_y >= height) continue;
                    // Steps by the image's own width, three bytes to a pixel: in an image 10 wide,
                    // a rectangle at x 2, y 1 starts at byte (1 * 10 + 2) * 3 = 36.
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
    // An image counts once its last chunk has been unpacked; until then it waits in loading_.
    std::size_t images() const { return images_.size(); }
    std::size_t placements() const { return placements_.size(); }

private:
    struct Image {
        int width = 0, height = 0;
        std::string rgb;
    };
    // x, y, w and h cut a rectangle out of the image in pixels; row and column are the cell it
    // goes to, the offsets pixels within that cell. graphics() fills it by position, so the order
    // of the fields matters.
    struct Place {
        int x, y, w, h, row, offset_y, column, offset_x;
    };

    void graphics(const std::string& body) {
        const std::size_t semicolon = body.find(';');
        const std::string control = body.substr(0, semicolon);
        const std::string payload = semicolon == std::string::npos ? "" : body.substr(semicolon + 1);
        auto keys = keys_of(control);
        // From a first chunk until m=0 each command is taken as more of the same image, so nothing
        // else can come between.
        if (loading_) {  // a continuation chunk: m= alone
            // Counted before any lookup, since keys[...] adds a missing key as an empty string.
            EXPECT_EQ(keys.size(), 1u) << control;
            packed_ += payload;
            if (keys["m"] == "0") finish_image();
            return;
        }
        const std::string action = keys["a"];
        if (action == "q") return;  // the detection's query keeps nothing
        // q=2 asks the terminal for no replies, which would otherwise arrive as input.
        EXPECT_EQ(keys["q"], "2") << control;
        if (action == "t") {
            EXPECT_EQ(keys["f"], "24");
            EXPECT_EQ(keys["o"], "z");
            loading_id_ = std::stoul(keys["i"]);
            loading_ = Image{std::stoi(keys["s"]), std::stoi(keys["v"]), {}};
            packed_ = payload;
            // An image in one piece has to say m=0 as well; without it the next command would be
            // read as a chunk.
            if (keys["m"] == "0") finish_image();
        } else if (action == "p") {
            // C=1 leaves the cursor where it is, so row_ and column_ need no change. With p=1
            // required, a new placement of an image replaces its last one, which is why a map by
            // image id is enough.
            EXPECT_EQ(keys["C"], "1");
            EXPECT_EQ(keys["p"], "1");
            placements_[std::stoul(keys["i"])] = Place{std::stoi(keys["x"]), std::stoi(keys["y"]), std::stoi(keys["w"]),
                                                       std::stoi(keys["h"]), row_,
                                                       keys.count("Y") != 0 ? std::stoi(keys["Y"]) : 0, column_,
                                                       keys.count("X") != 0 ? std::stoi(keys["X"]) : 0};
            const Image& image = images_[std::stoul(keys["i"])];
            const Place& place = placements_[std::stoul(keys["i"])];
            // compose() indexes the rgb bytes by this rectangle without testing it again.
            EXPECT_LE(place.x + place.w, image.width);
            EXPECT_LE(place.y + place.h, image.height);
            EXPECT_LT(place.offset_y, cell_height_);
            EXPECT_LT(place.offset_x, cell_width_);
        } else if (action == "d") {
            const uint32_t id = keys.count("i") != 0 ? std::stoul(keys["i"]) : 0;
            if (keys["d"] == "i") {
                placements_.erase(id);
            } else if (keys["d"] == "I") {
                placements_.erase(id);
                images_.erase(id);
            } else if (keys["d"] == "R") {
                // Both ends belong to the range: x=3,y=5 removes images 3, 4 and 5 with their
                // placements.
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
        // Goes in as the room there is and comes back as the bytes written. Data too long fails
        // the Z_OK check, data too short the length check below.
        uLongf length = loading_->rgb.size();
        EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(loading_->rgb.data()), &length,
                             reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
                  Z_OK);
        EXPECT_EQ(length, loading_->rgb.size());
        // Replaces an earlier image of this id, whose placement stays; the reset after it lets new
        // commands in again.
        images_[loading_id_] = std::move(*loading_);
        loading_.reset();
    }

    int cell_width_, cell_height_;
    bool lenient_;
    int row_ = 0, saved_ = 0;
    int column_ = 0, saved_column_ = 0;
    std::map<uint32_t, Image> images_;
    std::map<uint32_t, Place> placements_;
    std::optional<Image> loading_;
    uint32_t loading_id_ = 0;
    std::string packed_;
};

}  // namespace stand_in
