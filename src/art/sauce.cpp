// Only character art (data type 1) of the ASCII, ANSi and ANSiMation kinds
// gives the ANSI canvas its width and colour mode; the other fields are kept
// as written for the formats that read them. Any record ends the art.
#include "art/sauce.h"

#include <cstring>

namespace {

constexpr std::size_t COMMENT_COUNT = 104;
constexpr std::size_t DATA_TYPE = 94;
constexpr std::size_t FILE_TYPE = 95;
constexpr std::size_t WIDTH = 96;  // 16 bits, low byte first
constexpr std::size_t FLAGS = 105;
constexpr std::size_t FONT = 106;
constexpr std::size_t FONT_BYTES = 22;
constexpr uint8_t ICE_COLOURS = 1;  // bit 0 of the flags

}  // namespace

Sauce read_sauce(const uint8_t* tail, std::size_t length) {
    Sauce sauce;
    if (length < SAUCE_RECORD_BYTES) return sauce;
    const uint8_t* record = tail + length - SAUCE_RECORD_BYTES;
    if (std::memcmp(record, "SAUCE00", 7) != 0) return sauce;
    sauce.present = true;
    sauce.data_type = record[DATA_TYPE];
    sauce.file_type = record[FILE_TYPE];
    sauce.width_field = static_cast<uint16_t>(record[WIDTH] | record[WIDTH + 1] << 8);
    sauce.flags = record[FLAGS];
    std::memcpy(sauce.font, record + FONT, FONT_BYTES);
    // A count whose block is not there (no "COMNT" where it would begin)
    // is no comment at all.
    const int count = record[COMMENT_COUNT];
    const std::size_t block = 5 + 64 * static_cast<std::size_t>(count);
    if (count > 0 && length - SAUCE_RECORD_BYTES >= block &&
        std::memcmp(record - block, "COMNT", 5) == 0)
        sauce.comments = count;
    if (sauce.data_type != SAUCE_CHARACTER || sauce.file_type > 2) return sauce;
    if (sauce.width_field >= 1 && sauce.width_field <= 1023) sauce.width = sauce.width_field;
    sauce.ice = (sauce.flags & ICE_COLOURS) != 0;
    return sauce;
}
